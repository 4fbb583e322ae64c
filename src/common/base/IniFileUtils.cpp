/*
 * Keeps an INI file as a list of sections, each a list of raw "key=value" lines, and writes it
 * back whole through AtomicWriteFile. The constructor reads and decodes the file. Every lookup
 * goes through FindSection and FindEntry, which build case-folded name-to-position maps on first
 * use and keep them until a change clears their flag. TUnicodeIniFile adds read-only or writable
 * creation and a [Unicode] marker. The free functions read single values and keep
 * most-recent-first history lists in a section.
 */
#include "common/base/IniFileUtils.h"

#include "common/base/AtomicFile.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {
constexpr size_t npos = std::string::npos;

// Names and values are single trimmed lines in the file; a line break in a
// value would otherwise split the entry and inject lines on the next load.
std::string CleanLine(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(r);
}

// Trims only when an end byte is a blank or control byte, so a name that is already clean is
// folded without an extra Trim copy; stored names were trimmed when loaded or written.
std::string FoldedName(const std::string& s) {
  bool blank = !s.empty() && (static_cast<unsigned char>(s.front()) <= ' ' || static_cast<unsigned char>(s.back()) <= ' ');
  return CaseFold(blank ? Trim(s) : s);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal with optional sign, or "0x" + hex digits when longer than two
// characters; hexadecimal may use all bits (0xFFFFFFFF is -1 as 32 bits).
bool ParseIniNumber(const std::string& s, int bits, int64_t& out) {
  // The size check sends a bare "0x" to the decimal path, where it fails on 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    uint64_t v = 0;
    const uint64_t limit = bits == 64 ? UINT64_MAX : UINT32_MAX;
    for (size_t i = 2; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      // Each digit shifts v by four bits, so a value above limit >> 4 would overflow. At 32 bits
      // "0x1FFFFFFFF" holds 0x1FFFFFFF after eight digits and fails on the ninth.
      if (d < 0 || v > (limit >> 4)) return false;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
    out = bits == 64 ? static_cast<int64_t>(v) : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return true;
  }
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  // The negative limit is one larger, so "-2147483648" fits 32 bits while "2147483648" does not.
  const uint64_t limit = bits == 64 ? (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))
                                    : (neg ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX));
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    uint64_t d = static_cast<uint64_t>(s[i] - '0');
    // Checked before multiplying, so that v * 10 + d never exceeds limit and never wraps.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // Negating in unsigned arithmetic and then converting also yields the minimum value, whose
  // magnitude has no positive counterpart.
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

std::string SwapChars(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

// Whole file; ENOENT-like results leave bytes empty and return 0.
int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO; such a file is then refused as not
  // regular.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file or a missing directory on the path counts as an empty load, so a new settings
  // file can be created.
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;  // a FIFO or device is no settings file
  if (err == 0) {
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (n == 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  // A partly read file is not kept: the object starts empty and the error is kept.
  if (err) bytes.clear();
  return err;
}

[[noreturn]] void ThrowWriteError(const std::string& fileName, int err) {
  throw EIniWriteError(SafeFormat(TrUnits("Error writing to \"%s\""), {fileName}), err);
}
}  // namespace

// ---------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(std::string fileName) : FFileName(std::move(fileName)) {
  // An empty name gives an empty object without touching the disk; a later UpdateFile then fails
  // with ENOENT from AtomicWriteFile.
  if (FFileName.empty()) return;
  std::string bytes;
  FLoadError = ReadWholeFile(FFileName, bytes);
  // An empty or missing file leaves FEncoding at Ansi.
  if (FLoadError == 0 && !bytes.empty()) LoadFromText(DecodeTextWithBom(bytes, FEncoding));
}

void TMemIniFile::LoadFromText(const std::string& text) {
  FSections.clear();
  FSectionsIndexed = false;
  Section* cur = nullptr;
  size_t pos = 0;
  const size_t n = text.size();
  // Setting pos to n + 1 after the last piece lets a final line without a line end be read exactly
  // once. CR LF, a lone CR and a lone LF each end a line, so "a\r\nb" gives "a" and then "b".
  while (pos <= n) {
    size_t e = text.find_first_of("\r\n", pos);
    if (e == npos) e = n;
    std::string line = Trim(std::string_view(text).substr(pos, e - pos));
    if (e == n) pos = n + 1;
    else pos = (text[e] == '\r' && e + 1 < n && text[e + 1] == '\n') ? e + 2 : e + 1;

    // Blank lines and ';' comments are not stored, so Render does not write them back.
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated section name becomes a second Section; the index points to the first.
      FSections.push_back(Section{Trim(std::string_view(line).substr(1, line.size() - 2)), {}, {}, false});
      cur = &FSections.back();
      continue;
    }
    if (!cur) continue;  // lines before the first section
    size_t eq = line.find('=');
    // Blanks around '=' are removed, so "k = v" is stored as "k=v". A line without '=' is kept but
    // never found as a key.
    if (eq == npos) cur->Entries.push_back(std::move(line));
    else cur->Entries.push_back(TrimRight(std::string_view(line).substr(0, eq)) + "=" +
                                TrimLeft(std::string_view(line).substr(eq + 1)));
  }
}

const TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) const {
  // The map is rebuilt after any change that clears FSectionsIndexed. emplace keeps the first
  // position of a repeated name, which gives first-match lookups.
  if (!FSectionsIndexed) {
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.emplace(CaseFold(FSections[i].Name), i);
    FSectionsIndexed = true;
  }
  auto it = FSectionIndex.find(FoldedName(name));
  // The pointer goes into FSections and stays valid only until the vector changes, as in
  // AddSection or EraseSection.
  return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) {
  return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

TMemIniFile::Section& TMemIniFile::AddSection(const std::string& name) {
  // A new section is marked indexed with an empty key map, which matches its empty entries.
  FSections.push_back(Section{CleanLine(name), {}, {}, true});
  // When no map exists yet, the next lookup builds one that includes this section.
  if (FSectionsIndexed) FSectionIndex.emplace(CaseFold(FSections.back().Name), FSections.size() - 1);
  return FSections.back();
}

size_t TMemIniFile::FindEntry(const Section& s, const std::string& ident) {
  if (!s.Indexed) {
    s.KeyIndex.clear();
    for (size_t i = 0; i < s.Entries.size(); ++i) {
      size_t eq = s.Entries[i].find('=');
      // Lines without '=' are not indexed; for a repeated key emplace keeps the first position.
      if (eq != npos) s.KeyIndex.emplace(CaseFold(std::string_view(s.Entries[i]).substr(0, eq)), i);
    }
    s.Indexed = true;
  }
  auto it = s.KeyIndex.find(FoldedName(ident));
  return it == s.KeyIndex.end() ? npos : it->second;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
  const Section* s = FindSection(section);
  if (!s) return def;
  size_t i = FindEntry(*s, ident);
  if (i == npos) return def;
  const std::string& e = s->Entries[i];
  // Everything after the first '=' is the value, so "a=b=c" reads as "b=c".
  return e.substr(e.find('=') + 1);
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Section* s = FindSection(section);
  if (!s) s = &AddSection(section);
  // The key is cleaned before the lookup so that it matches the form in which it is stored.
  std::string key = CleanLine(ident);
  std::string entry = key + "=" + CleanLine(value);
  size_t i = FindEntry(*s, key);
  if (i != npos) {
    s->Entries[i] = std::move(entry);
    return;
  }
  s->Entries.push_back(std::move(entry));
  // Indexed stays true, so the map must learn the appended entry here or the new key would not be
  // found.
  s->KeyIndex.emplace(CaseFold(key), s->Entries.size() - 1);  // index is built by FindEntry above
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
  int64_t v;
  // An empty or absent value fails to parse, and so does one outside 32 bits; both give def.
  return ParseIniNumber(ReadString(section, ident, ""), 32, v) ? static_cast<int>(v) : def;
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

int64_t TMemIniFile::ReadInt64(const std::string& section, const std::string& ident, int64_t def) const {
  int64_t v;
  return ParseIniNumber(ReadString(section, ident, ""), 64, v) ? v : def;
}

void TMemIniFile::WriteInt64(const std::string& section, const std::string& ident, int64_t value) {
  WriteString(section, ident, std::to_string(value));
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
  int64_t v;
  // Any nonzero number is true; text such as "true" is not a number and gives def.
  return ParseIniNumber(ReadString(section, ident, ""), 64, v) ? v != 0 : def;
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  // A repeated section is listed once: lookups only ever see its first copy.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Section& s : FSections)
    if (seen.insert(CaseFold(s.Name)).second) names.push_back(s.Name);
  return names;
}

std::vector<std::string> TMemIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const std::string& e : s->Entries) {
      size_t eq = e.find('=');
      // Lines without '=' are left out, and a repeated key is listed each time it occurs.
      if (eq != npos) keys.push_back(e.substr(0, eq));
    }
  return keys;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(const std::string& section) const {
  const Section* s = FindSection(section);
  // A copy of the raw lines, including those without '='.
  return s ? s->Entries : std::vector<std::string>{};
}

bool TMemIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  const Section* s = FindSection(section);
  return s && FindEntry(*s, ident) != npos;
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Section* s = FindSection(section);
  if (!s || FindEntry(*s, ident) == npos) return;
  // Every copy goes, so that a repeated key does not reappear.
  const std::string key = FoldedName(ident);
  // Keys are compared case-folded, so "Key" and "KEY" both go.
  std::erase_if(s->Entries, [&](const std::string& e) {
    size_t eq = e.find('=');
    return eq != npos && CaseFold(std::string_view(e).substr(0, eq)) == key;
  });
  // Erasing shifts positions, so the key map is rebuilt on the next lookup.
  s->Indexed = false;
}

void TMemIniFile::EraseSection(const std::string& section) {
  if (!FindSection(section)) return;
  const std::string name = FoldedName(section);
  // Every section with that folded name goes. Positions shift, so the section map is rebuilt, and
  // Section pointers taken earlier no longer hold.
  std::erase_if(FSections, [&](const Section& s) { return CaseFold(s.Name) == name; });
  FSectionsIndexed = false;
}

void TMemIniFile::EraseSectionValues(const std::string& section) {
  if (Section* s = FindSection(section)) {
    s->Entries.clear();
    s->KeyIndex.clear();
    // Empty entries and an empty map already agree, so no rebuild is needed.
    s->Indexed = true;
  }
}

void TMemIniFile::Clear() {
  FSections.clear();
  FSectionIndex.clear();
  // An empty list and an empty map agree, so the index counts as built.
  FSectionsIndexed = true;
}

// Each section is followed by a blank line. Lines that stood before the first section and comments
// are not part of the output.
std::string TMemIniFile::Render() const {
  std::string out;
  for (const Section& s : FSections) {
    out += '[';
    out += s.Name;
    out += "]\r\n";
    for (const std::string& e : s.Entries) {
      out += e;
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

void TMemIniFile::UpdateFile() const {
  // Never replace a file whose content could not be read: it would be lost.
  if (FLoadError) ThrowWriteError(FFileName, FLoadError);
  // Render produces UTF-8; EncodeTextWithBom converts it to FEncoding, for example UTF-16LE for an
  // object made by CreateForWrite.
  int err = AtomicWriteFile(FFileName, EncodeTextWithBom(Render(), FEncoding));
  if (err) ThrowWriteError(FFileName, err);
}

// ------------------------------------------------------------ TUnicodeIniFile

std::unique_ptr<TUnicodeIniFile> TUnicodeIniFile::CreateForRead(const std::string& fileName) {
  std::unique_ptr<TUnicodeIniFile> ini(new TUnicodeIniFile(fileName));
  // With FReadOnly set, Save writes nothing.
  ini->FReadOnly = true;
  return ini;
}

std::unique_ptr<TUnicodeIniFile> TUnicodeIniFile::CreateForWrite(const std::string& fileName, bool clearEntries) {
  std::unique_ptr<TUnicodeIniFile> ini(new TUnicodeIniFile(fileName));
  ini->FReadOnly = false;
  // Clearing comes before the marker check, so a cleared file still receives its [Unicode] entry.
  if (clearEntries) ini->Clear();
  ini->FEncoding = TIniEncoding::Utf16LE;
  // The marker is written only when it is missing or differs, compared without regard to case.
  if (!SameText(ini->ReadString("Unicode", "Encoding", ""), "UTF-16LE"))
    ini->WriteString("Unicode", "Encoding", "UTF-16LE");
  return ini;
}

void TUnicodeIniFile::WriteProgramInfo(const std::string& ident, const std::string& value) {
  WriteString("Unicode", ident, value);
}

void TUnicodeIniFile::Save() {
  if (!FReadOnly) UpdateFile();
}

// ---------------------------------------------------------- single values

bool ReadBoolFromFile(const std::string& fileName, const std::string& section, const std::string& ident, bool def) {
  // A temporary object per call, so the file is read again for every value.
  return TMemIniFile(fileName).ReadBool(section, ident, def);
}

int ReadIntegerFromFile(const std::string& fileName, const std::string& section, const std::string& ident, int def) {
  return TMemIniFile(fileName).ReadInteger(section, ident, def);
}

// ------------------------------------------------------------------ history

void ReadHistory(const TMemIniFile& ini, const std::string& section, const std::string& prefix, bool swapQuotes,
                 int maxCount, std::vector<std::string>& list) {
  // A missing section leaves the list as it was, so the caller's entries survive; an existing
  // section replaces them.
  if (!ini.SectionExists(section)) return;
  list.clear();
  for (int i = 0; i < maxCount; ++i) {
    std::string s = ini.ReadString(section, prefix + std::to_string(i), "");
    // Empty or missing slots are skipped, so gaps in the numbering close up.
    if (s.empty()) continue;
    // With swapQuotes, '#' in the file stands for '"'; WriteHistory makes the reverse swap.
    list.push_back(swapQuotes ? SwapChars(std::move(s), '#', '"') : std::move(s));
  }
}

void WriteHistory(TMemIniFile& ini, const std::string& section, const std::string& prefix, bool swapQuotes,
                  int maxCount, const std::vector<std::string>& list, bool eraseFirst) {
  // Without eraseFirst, entries numbered at or above list.size() stay in the section and are read
  // back by ReadHistory.
  if (eraseFirst) ini.EraseSection(section);
  // The comparison is done in int64_t, so a zero or negative maxCount writes nothing.
  for (size_t i = 0; i < list.size() && static_cast<int64_t>(i) < maxCount; ++i)
    ini.WriteString(section, prefix + std::to_string(i), swapQuotes ? SwapChars(list[i], '"', '#') : list[i]);
}

void WriteHistoryToFile(const std::string& fileName, const std::string& section, const std::string& prefix,
                        bool swapQuotes, int maxCount, const std::vector<std::string>& list, bool eraseFirst) {
  TMemIniFile ini(fileName);  // keeps the encoding it was read in
  WriteHistory(ini, section, prefix, swapQuotes, maxCount, list, eraseFirst);
  // Throws EIniWriteError when the file could not be read at construction or cannot be written.
  ini.UpdateFile();
}

void AddToHistory(std::vector<std::string>& list, const std::string& text, int maxCount) {
  if (text.empty()) return;
  // A match without regard to case is moved to the front and takes the new spelling, because text
  // is inserted instead of the old entry.
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], text)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      list.insert(list.begin(), text);
      return;
    }
  // Trim to one below the maximum, so an overlong list cannot keep growing.
  while (maxCount > 0 && list.size() >= static_cast<size_t>(maxCount)) list.pop_back();
  list.insert(list.begin(), text);
}
