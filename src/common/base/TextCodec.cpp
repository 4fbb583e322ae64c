/*
 * Converts text between UTF-8 and other encodings through iconv without failing on bad input. Each
 * conversion runs through Convert, which drives iconv in fixed-size chunks. At every undecodable
 * or unencodable spot it skips the amount TSkip selects and emits a replacement. ToUtf8 and
 * FromUtf8 wrap Convert for the two directions and repair the input with SanitizeUtf8 when iconv
 * lacks the name. The public functions choose the iconv name, skip rule and replacement, with
 * AnsiCharset naming the locale's character set.
 */
#include "common/base/TextCodec.h"

#include "common/base/StrUtils.h"

#include <utf8proc.h>

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace {
constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

// What an undecodable or unencodable spot of the input costs and yields.
enum class TSkip {
  Byte,        // one byte of a byte-oriented code page
  Utf16Unit,   // two bytes of UTF-16
  Utf8Char,    // one UTF-8 character (or one invalid byte)
  Cp1252Byte,  // a byte Windows-1252 leaves undefined: its C1 code point, as Windows reads it
};

// Owns one iconv descriptor. Failure shows as (iconv_t)-1, which Ok tests and the destructor must
// not close; copying is disabled so the descriptor is closed once.
class TIconv {
public:
  TIconv(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~TIconv() {
    if (Ok()) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return FCd; }

private:
  iconv_t FCd;
};

bool IsUtf8Name(const std::string& name) { return SameText(name, "UTF-8") || SameText(name, "UTF8"); }

bool IsUtf16Name(const std::string& name) { return StartsText("UTF-16", name) || StartsText("UTF16", name); }

bool IsCp1252Name(const std::string& name) {
  return SameText(name, "CP1252") || SameText(name, "WINDOWS-1252") || SameText(name, "MS-ANSI");
}

// An unencodable character is skipped whole and an invalid byte alone, since utf8proc reports no
// length for it.
size_t Utf8CharLength(const char* p, size_t left) {
  utf8proc_int32_t cp;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p),
                                        static_cast<utf8proc_ssize_t>(left), &cp);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

// Example: byte 0x81 becomes C2 81, the UTF-8 of U+0081.
std::string Cp1252ByteAsUtf8(unsigned char b) {
  // U+0080..U+00FF in UTF-8
  std::string s;
  s.push_back(static_cast<char>(0xC0 | (b >> 6)));
  s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
  return s;
}

// Runs a whole conversion; false only when iconv does not know a name.
bool Convert(std::string_view in, const char* to, const char* from, TSkip skip, std::string_view replacement,
             std::string& out) {
  TIconv cd(to, from);
  if (!cd.Ok()) return false;
  out.clear();
  out.reserve(in.size() + in.size() / 2 + 16);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char chunk[8192];
  while (inLeft > 0) {
    char* outp = chunk;
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd.Get(), &inp, &inLeft, &outp, &outLeft);
    // errno is saved before append can change it.
    int err = errno;
    out.append(chunk, static_cast<size_t>(outp - chunk));
    // E2BIG only means the chunk is full; it was just appended, so iconv simply continues.
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    if (err == EILSEQ) {
      size_t n = 1;
      // The skip is capped by what is left, so the input pointer never moves past the end.
      if (skip == TSkip::Utf16Unit) n = 2;
      else if (skip == TSkip::Utf8Char) n = Utf8CharLength(inp, inLeft);
      if (n > inLeft) n = inLeft;
      if (skip == TSkip::Cp1252Byte) out += Cp1252ByteAsUtf8(static_cast<unsigned char>(*inp));
      else out.append(replacement);
      inp += n;
      inLeft -= n;
      continue;
    }
    // EINVAL: an incomplete sequence ends the input; anything else is fatal.
    out.append(replacement);
    break;
  }
  char* outp = chunk;
  size_t outLeft = sizeof chunk;
  // A call without input writes whatever a stateful encoding needs to end its output; without it
  // that output could stay in a shifted state.
  iconv(cd.Get(), nullptr, nullptr, &outp, &outLeft);  // flush shift state
  out.append(chunk, static_cast<size_t>(outp - chunk));
  return true;
}

std::string ToUtf8(std::string_view bytes, const char* from, TSkip skip) {
  std::string out;
  // When iconv lacks the source name, the bytes are kept as UTF-8 and only repaired.
  if (!Convert(bytes, "UTF-8", from, skip, ReplacementChar, out)) return SanitizeUtf8(bytes);
  return out;
}

// '?' (or U+FFFD for Unicode targets) in the target's own encoding.
std::string ReplacementIn(const std::string& charset) {
  std::string out;
  // Unicode targets get U+FFFD and others '?', converted into the target's own bytes, e.g. FD FF
  // for UTF-16LE. The empty replacement makes an unencodable mark produce nothing, which falls
  // back to a plain '?'.
  std::string_view mark = (IsUtf16Name(charset) || StartsText("UTF", charset) || StartsText("UCS", charset))
                              ? ReplacementChar
                              : std::string_view("?");
  if (Convert(mark, charset.c_str(), "UTF-8", TSkip::Utf8Char, "", out) && !out.empty()) return out;
  return "?";
}

std::string FromUtf8(std::string_view utf8, const std::string& charset) {
  std::string out;
  if (!Convert(utf8, charset.c_str(), "UTF-8", TSkip::Utf8Char, ReplacementIn(charset), out))
    return SanitizeUtf8(utf8);
  return out;
}
}  // namespace

std::string AnsiCharset() {
  const char* cs = nl_langinfo(CODESET);
  std::string name = cs ? cs : "";
  // The C locale reports plain ASCII; files are UTF-8 there all the same.
  if (name.empty() || IsUtf8Name(name) || SameText(name, "ANSI_X3.4-1968") || SameText(name, "ASCII"))
    return "UTF-8";
  return name;
}

std::string SanitizeUtf8(std::string_view s) {
  // Each byte that starts no valid sequence becomes one U+FFFD, so "a\xFFb" gives "a", U+FFFD,
  // "b".
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                          static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) {
      out.append(ReplacementChar);
      ++i;
    } else {
      out.append(s.substr(i, static_cast<size_t>(n)));
      i += static_cast<size_t>(n);
    }
  }
  return out;
}

std::string Utf16LEToUtf8(std::string_view bytes) { return ToUtf8(bytes, "UTF-16LE", TSkip::Utf16Unit); }
std::string Utf16BEToUtf8(std::string_view bytes) { return ToUtf8(bytes, "UTF-16BE", TSkip::Utf16Unit); }
std::string Utf8ToUtf16LE(std::string_view utf8) { return FromUtf8(utf8, "UTF-16LE"); }
std::string Utf8ToUtf16BE(std::string_view utf8) { return FromUtf8(utf8, "UTF-16BE"); }

std::string AnsiToUtf8(std::string_view bytes) {
  std::string cs = AnsiCharset();
  if (IsUtf8Name(cs)) {
    // On a UTF-8 locale, invalid UTF-8 is read as Windows-1252 rather than repaired.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return ToUtf8(bytes, "CP1252", TSkip::Cp1252Byte);
  }
  return ToUtf8(bytes, cs.c_str(), IsCp1252Name(cs) ? TSkip::Cp1252Byte : TSkip::Byte);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string cs = AnsiCharset();
  if (IsUtf8Name(cs)) return SanitizeUtf8(utf8);
  return FromUtf8(utf8, cs);
}

bool IsKnownCodePage(const std::string& codePageName) {
  if (codePageName.empty()) return false;
  // A name counts as known only when iconv can convert both to and from UTF-8.
  TIconv a("UTF-8", codePageName.c_str());
  TIconv b(codePageName.c_str(), "UTF-8");
  return a.Ok() && b.Ok();
}

std::string ConvertToUtf8(std::string_view bytes, const std::string& codePageName) {
  if (IsUtf8Name(codePageName)) return SanitizeUtf8(bytes);
  if (!IsKnownCodePage(codePageName)) return AnsiToUtf8(bytes);
  TSkip skip = IsUtf16Name(codePageName) ? TSkip::Utf16Unit
               : IsCp1252Name(codePageName) ? TSkip::Cp1252Byte
                                            : TSkip::Byte;
  return ToUtf8(bytes, codePageName.c_str(), skip);
}

std::string ConvertFromUtf8(std::string_view utf8, const std::string& codePageName) {
  if (IsUtf8Name(codePageName)) return SanitizeUtf8(utf8);
  if (!IsKnownCodePage(codePageName)) return Utf8ToAnsi(utf8);
  return FromUtf8(utf8, codePageName);
}

std::string DecodeTextWithBom(std::string_view bytes, TTextEncoding& encoding) {
  // The three-byte UTF-8 mark is tested first; without any mark the encoding reported is Ansi.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = TTextEncoding::Utf8;
    return SanitizeUtf8(bytes.substr(3));
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    encoding = TTextEncoding::Utf16LE;
    return Utf16LEToUtf8(bytes.substr(2));
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    encoding = TTextEncoding::Utf16BE;
    return Utf16BEToUtf8(bytes.substr(2));
  }
  encoding = TTextEncoding::Ansi;
  return AnsiToUtf8(bytes);
}

std::string EncodeTextWithBom(std::string_view utf8, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8: return "\xEF\xBB\xBF" + SanitizeUtf8(utf8);
    case TTextEncoding::Utf16LE: return "\xFF\xFE" + Utf8ToUtf16LE(utf8);
    case TTextEncoding::Utf16BE: return "\xFE\xFF" + Utf8ToUtf16BE(utf8);
    // Ansi writes no mark and falls through to the locale conversion.
    case TTextEncoding::Ansi: break;
  }
  return Utf8ToAnsi(utf8);
}
