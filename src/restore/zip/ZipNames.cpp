/*
 * Turns the raw name bytes of zip entries into UTF-8 and then into relative paths that stay below
 * a destination folder. DecodeZipName picks the decoding from flag bit 11 and the host system in
 * the made-by field, and falls back to the code page table through Cp437ToUtf8. NativeEntryName
 * unifies separators, removes drive, share and long-path prefixes, and resolves dot components.
 * EntryDestination combines these and refuses any name that climbs or comes out empty.
 */
#include "restore/zip/ZipNames.h"

#include "common/fs/PathUtils.h"
#include "common/base/StrUtils.h"
#include "common/base/TextCodec.h"

#include <cctype>
#include <vector>

namespace {

// CP437 bytes 0x80-0xFF as Unicode code points.
constexpr uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Encodes a code point below 0x10000 as one to three UTF-8 bytes; e.g. 0x00E9 gives 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint16_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp437ToUtf8(std::string_view Name) {
  std::string out;
  // Every table code point is below 0x10000, so no input byte ever takes more than three output
  // bytes.
  out.reserve(Name.size() * 3);
  for (char ch : Name) {
    const auto c = static_cast<uint8_t>(ch);
    // The DOS glyphs of these two control codes are used in names.
    if (c == 0x14) AppendUtf8(out, 0x00B6);
    else if (c == 0x15) AppendUtf8(out, 0x00A7);
    else AppendUtf8(out, c < 0x80 ? c : Cp437High[c - 0x80]);
  }
  return out;
}

std::string DecodeZipName(std::string_view Raw, uint16_t GpFlag, uint16_t MadeBy) {
  if (IsAscii(Raw)) {
    // The fast path of almost every name; 0x14/0x15 still need the table.
    if (Raw.find_first_of("\x14\x15") == std::string_view::npos) return std::string(Raw);
  }
  // With bit 11 set the name is taken as UTF-8 whatever host made it.
  if (GpFlag & 0x0800) return SanitizeUtf8(Raw);
  // The high byte of the made-by field is the host system.
  int host = MadeBy >> 8;
  // Only valid UTF-8 from the hosts 3 and 19 is kept as it is; invalid bytes from them still go
  // through the code page.
  if ((host == 3 || host == 19) && IsValidUtf8(Raw)) return std::string(Raw);
  return Cp437ToUtf8(Raw);
}

std::string NativeEntryName(std::string_view Decoded, bool& Unsafe) {
  Unsafe = false;
  std::string s(Decoded);
  for (char& c : s)
    if (c == '/') c = '\\';
  // Drive letters, UNC shares and the long-path prefix follow the Windows
  // rules; the root that may follow them goes with the empty components.
  if (s.rfind("\\\\?\\UNC\\", 0) == 0) s = "\\\\" + s.substr(8);
  else if (s.rfind("\\\\?\\", 0) == 0) s = s.substr(4);
  // Runs after the long-path prefix is gone; e.g. "\\?\C:\a\b" becomes "C:\a\b", then "\a\b", and
  // the leading empty component is dropped below, giving "a/b".
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    s.erase(0, 2);
  } else if (s.rfind("\\\\", 0) == 0) {
    // \\server\share\rest: drop server and share.
    size_t server = s.find('\\', 2);
    // Without a separator after the server, share stays npos and the whole name becomes empty.
    size_t share = server == std::string::npos ? server : s.find('\\', server + 1);
    s = share == std::string::npos ? std::string() : s.substr(share);
  }
  // Read before splitting, because splitting drops the empty component that a trailing separator
  // leaves.
  bool dir = !s.empty() && s.back() == '\\';
  std::vector<std::string_view> parts;
  bool climbed = false;
  std::string_view rest(s);
  while (!rest.empty()) {
    size_t p = rest.find('\\');
    std::string_view part = rest.substr(0, p);
    rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
    // Doubled or leading separators give empty components; both these and "." are skipped.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to cancel is kept and marks the name; e.g. "a/../../b" pops "a",
      // keeps the second "..", and yields "../b" with Unsafe set.
      if (parts.empty() || parts.back() == "..") {
        climbed = true;
        parts.push_back(part);
      } else {
        parts.pop_back();
      }
      continue;
    }
    parts.push_back(part);
  }
  Unsafe = climbed;
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // A directory entry that resolves to nothing, such as "./", stays empty instead of becoming "/".
  if (dir && !out.empty()) out += '/';
  return out;
}

bool EntryDestination(const std::string& DestDir, std::string_view EntryName, std::string& Path) {
  bool unsafe = false;
  std::string name = NativeEntryName(EntryName, unsafe);
  if (unsafe || name.empty()) return false;
  Path = JoinPath(ExcludeTrailingPathDelimiter(DestDir), name);
  return true;
}
