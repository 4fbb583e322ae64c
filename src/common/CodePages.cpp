/*
 * Maps Windows code page numbers to iconv charset names through one fixed table, and decodes bytes
 * in a chosen code page to UTF-8. BuildCodePageList probes iconv at run time in both directions
 * for each table row, so the offered list depends on the machine. AnsiCodePage resolves the locale
 * charset first through an alias table, then through the table's iconv names. DecodeCodePage uses
 * that number to send the ANSI code page to AnsiToUtf8, checks 65001 by validation alone, and
 * converts every other known number with a strict iconv pass that fails instead of replacing
 * bytes. No state is kept between calls; each conversion opens and closes its own iconv
 * descriptor.
 */
#include "common/CodePages.h"

#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {
struct TKnownCodePage {
  unsigned CodePage;
  const char* Iconv;
  const char* Name;  // as Windows names it
};

// The code pages Windows reports as installed, with the iconv charset that
// matches each; the list shows those iconv supports here.
constexpr TKnownCodePage KnownCodePages[] = {
    {37, "IBM037", "IBM EBCDIC - U.S./Canada"},
    {437, "CP437", "OEM - United States"},
    {500, "IBM500", "IBM EBCDIC - International"},
    {708, "ASMO-708", "Arabic - ASMO"},
    {720, "CP720", "Arabic - Transparent ASMO"},
    {737, "CP737", "OEM - Greek 437G"},
    {775, "CP775", "OEM - Baltic"},
    {850, "CP850", "OEM - Multilingual Latin I"},
    {852, "CP852", "OEM - Latin II"},
    {855, "CP855", "OEM - Cyrillic"},
    {857, "CP857", "OEM - Turkish"},
    {858, "CP858", "OEM - Multilingual Latin I + Euro"},
    {860, "CP860", "OEM - Portuguese"},
    {861, "CP861", "OEM - Icelandic"},
    {862, "CP862", "OEM - Hebrew"},
    {863, "CP863", "OEM - Canadian French"},
    {864, "CP864", "OEM - Arabic"},
    {865, "CP865", "OEM - Nordic"},
    {866, "CP866", "OEM - Russian"},
    {869, "CP869", "OEM - Modern Greek"},
    {874, "CP874", "ANSI/OEM - Thai"},
    {875, "IBM875", "IBM EBCDIC - Modern Greek"},
    {932, "CP932", "ANSI/OEM - Japanese Shift-JIS"},
    {936, "CP936", "ANSI/OEM - Simplified Chinese GBK"},
    {949, "CP949", "ANSI/OEM - Korean Unified Hangul"},
    {950, "CP950", "ANSI/OEM - Traditional Chinese Big5"},
    {1026, "IBM1026", "IBM EBCDIC - Turkish Latin-5"},
    {1047, "IBM1047", "IBM EBCDIC - Latin-1/Open System"},
    {1250, "CP1250", "ANSI - Central Europe"},
    {1251, "CP1251", "ANSI - Cyrillic"},
    {1252, "CP1252", "ANSI - Latin I"},
    {1253, "CP1253", "ANSI - Greek"},
    {1254, "CP1254", "ANSI - Turkish"},
    {1255, "CP1255", "ANSI - Hebrew"},
    {1256, "CP1256", "ANSI - Arabic"},
    {1257, "CP1257", "ANSI - Baltic"},
    {1258, "CP1258", "ANSI/OEM - Viet Nam"},
    {1361, "CP1361", "Korean - Johab"},
    {10000, "MACINTOSH", "MAC - Roman"},
    {10007, "MAC-CYRILLIC", "MAC - Cyrillic"},
    {20127, "US-ASCII", "US-ASCII"},
    {20866, "KOI8-R", "Russian - KOI8"},
    {21866, "KOI8-U", "Ukrainian - KOI8-U"},
    {28591, "ISO-8859-1", "ISO 8859-1 Latin I"},
    {28592, "ISO-8859-2", "ISO 8859-2 Central Europe"},
    {28593, "ISO-8859-3", "ISO 8859-3 Latin 3"},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic"},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic"},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic"},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek"},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew: Visual Ordering"},
    {28599, "ISO-8859-9", "ISO 8859-9 Latin 5"},
    {28603, "ISO-8859-13", "ISO 8859-13 Latin 7"},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9"},
    {38598, "ISO-8859-8", "ISO 8859-8 Hebrew: Logical Ordering"},
    {50220, "ISO-2022-JP", "ISO-2022 Japanese with no halfwidth Katakana"},
    {50225, "ISO-2022-KR", "ISO-2022 Korean"},
    {51932, "EUC-JP", "EUC - Japanese"},
    {51949, "EUC-KR", "EUC - Korean"},
    {54936, "GB18030", "GB18030 Simplified Chinese"},
    {65000, "UTF-7", "UTF-7"},
    {65001, "UTF-8", "UTF-8"},
};

// Further names a locale may report for a listed code page.
struct TCharsetAlias {
  const char* Charset;
  unsigned CodePage;
};
constexpr TCharsetAlias CharsetAliases[] = {
    {"UTF8", 65001},       {"WINDOWS-1252", 1252}, {"WINDOWS-1251", 1251}, {"WINDOWS-1250", 1250},
    {"SHIFT_JIS", 932},    {"SJIS", 932},          {"GBK", 936},           {"GB2312", 936},
    {"BIG5", 950},         {"BIG5-HKSCS", 950},    {"ISO8859-1", 28591},   {"ISO8859-15", 28605},
};

// Linear search in which the first row with the number wins; an unknown number, 0 included, gives
// nullptr, which each caller treats as unsupported.
const TKnownCodePage* FindCodePage(unsigned cp) {
  for (const auto& k : KnownCodePages)
    if (k.CodePage == cp) return &k;
  return nullptr;
}

// A code page is offered only if iconv opens both directions to and from UTF-8; each descriptor is
// closed at once because only the opening is tested.
bool IconvConverts(const char* name) {
  iconv_t a = iconv_open("UTF-8", name);
  if (a == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(a);
  iconv_t b = iconv_open(name, "UTF-8");
  if (b == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(b);
  return true;
}

// Whole input or nothing: false on an invalid or incomplete sequence.
bool StrictIconv(std::string_view in, const char* from, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  out.reserve(in.size() + in.size() / 2 + 16);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  // Output goes through this fixed chunk and is appended after every call, so E2BIG only means the
  // chunk is full and the loop goes round again with an empty one.
  char chunk[8192];
  bool ok = true;
  for (;;) {
    char* outp = chunk;
    size_t outLeft = sizeof chunk;
    // A null input flushes the shift state once the input is consumed.
    size_t r = inLeft > 0 ? iconv(cd, &inp, &inLeft, &outp, &outLeft) : iconv(cd, nullptr, nullptr, &outp, &outLeft);
    // errno is saved before the append, whose allocation may change it.
    int err = errno;
    out.append(chunk, static_cast<size_t>(outp - chunk));
    if (r == static_cast<size_t>(-1)) {
      if (err == E2BIG) continue;
      // Any other error, such as an invalid or truncated sequence, ends the conversion as a
      // failure; out keeps the part converted so far.
      ok = false;
      break;
    }
    // The loop ends only when a flush call with no input left produces nothing; an empty input
    // goes straight to that flush and yields an empty string with true.
    if (inLeft == 0 && outp == chunk) break;
  }
  iconv_close(cd);
  return ok;
}
}  // namespace

// Example: row 850 becomes "OEM - Multilingual Latin I - (850)". The stable sort keeps rows whose
// names compare equal in table order.
std::vector<TCodePageEntry> BuildCodePageList(const std::string& AutomaticText) {
  std::vector<TCodePageEntry> list;
  list.push_back({" " + AutomaticText, 0});
  for (const auto& k : KnownCodePages)
    if (IconvConverts(k.Iconv)) list.push_back({SafeFormat("%s - (%u)", {k.Name, k.CodePage}), k.CodePage});
  std::stable_sort(list.begin(), list.end(),
                   [](const TCodePageEntry& a, const TCodePageEntry& b) { return CompareText(a.Name, b.Name) < 0; });
  return list;
}

// Returns the row's iconv name whether or not iconv here can convert it; 0 and unknown numbers
// give the empty string.
std::string CodePageIconvName(unsigned CodePage) {
  const TKnownCodePage* k = FindCodePage(CodePage);
  return k ? k->Iconv : "";
}

// Aliases are tried first, so a charset "UTF8" gives 65001 and "GB2312" gives 936; otherwise the
// first row whose iconv name matches, else 0.
unsigned AnsiCodePage() {
  const std::string cs = AnsiCharset();
  for (const auto& a : CharsetAliases)
    if (SameText(cs, a.Charset)) return a.CodePage;
  // ISO-8859-8 stands in two rows; the first wins, so this charset maps to 28598 and never to
  // 38598.
  for (const auto& k : KnownCodePages)
    if (SameText(cs, k.Iconv)) return k.CodePage;
  return 0;
}

bool DecodeCodePage(std::string_view Bytes, unsigned CodePage, std::string& Utf8) {
  // When the locale charset is UTF-8, 65001 equals AnsiCodePage and takes this branch, which never
  // fails, instead of the validating one below.
  if (CodePage != 0 && CodePage == AnsiCodePage()) {
    Utf8 = AnsiToUtf8(Bytes);
    return true;
  }
  if (CodePage == 65001) {
    if (!IsValidUtf8(Bytes)) return false;
    Utf8.assign(Bytes);
    return true;
  }
  const TKnownCodePage* k = FindCodePage(CodePage);
  // Code page 0 and numbers absent from the table fail here. On failure Utf8 may hold a partial
  // conversion or, if iconv_open fails, its old contents.
  return k && StrictIconv(Bytes, k->Iconv, Utf8);
}

size_t CodePageBomLength(std::string_view Bytes, unsigned CodePage) {
  // On a view shorter than the mark, substr returns fewer bytes and the comparison fails, so a
  // 2-byte input gives 0; every other code page, UTF-7 included, always gives 0.
  if (CodePage == 65001 && Bytes.substr(0, 3) == "\xEF\xBB\xBF") return 3;
  if (CodePage == 54936 && Bytes.substr(0, 4) == "\x84\x31\x95\x33") return 4;
  return 0;
}
