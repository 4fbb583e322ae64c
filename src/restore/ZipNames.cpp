/*
 * Turns raw zip entry names into UTF-8 and then into relative paths that stay below a destination
 * directory. DecodeZipName picks the encoding from the bytes, the general-purpose flag and
 * MadeBy's host byte, and falls back to the OEM table plus Latin-1 conversion. NativeEntryName
 * strips drive letters, UNC shares and long-path prefixes, resolves "." and "..", and reports any
 * climb above the root. EntryDestination refuses such names, and empty ones, before it joins the
 * path.
 */
#include "restore/ZipNames.h"

#include "common/PathUtils.h"
#include "common/StrUtils.h"
#include "common/TextCodec.h"

#include <cctype>
#include <vector>

namespace {

// CP437 bytes 0x80-0xFF to Windows-1252.
constexpr uint8_t OemTable[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0xD7, 0xD7,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xD7, 0xD7, 0xBF, 0xD7, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xD7, 0xD7, 0xD7, 0xA6, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xDF, 0xD7, 0xD7, 0xD7, 0xD7, 0xB5, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xB1, 0xD7, 0xD7, 0xB6, 0xA7, 0xF7, 0xD7, 0xB0, 0xD7, 0xB7, 0xD7, 0xD7, 0xB2, 0xD7, 0xA0,
};

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Every byte of the table's output is Latin-1 as well (0x00-0x7F, 0xA0-0xFF).
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Each byte 0x80-0xFF becomes two UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9, which is why the
      // reserve doubles the size.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::string OemNameToAnsi(std::string_view Name) {
  std::string out(Name);
  for (char& ch : out) {
    auto c = static_cast<uint8_t>(ch);
    // Bytes 0x14 and 0x15 are mapped outside the table, which covers only 0x80-0xFF; other bytes
    // below 0x80 pass unchanged.
    if (c == 0x14) c = 0xB6;
    else if (c == 0x15) c = 0xA7;
    else if (c >= 0x80) c = OemTable[c - 0x80];
    ch = static_cast<char>(c);
  }
  return out;
}

std::string DecodeZipName(std::string_view Raw, uint16_t GpFlag, uint16_t MadeBy) {
  if (IsAscii(Raw)) {
    // The fast path of almost every name; 0x14/0x15 still need the table.
    if (Raw.find_first_of("\x14\x15") == std::string_view::npos) return std::string(Raw);
  }
  if (GpFlag & 0x0800) return SanitizeUtf8(Raw);
  int host = MadeBy >> 8;
  // Without the flag, the bytes are kept as UTF-8 only when MadeBy's high byte is 3 or 19 and they
  // are valid UTF-8.
  if ((host == 3 || host == 19) && IsValidUtf8(Raw)) return std::string(Raw);
  return Latin1ToUtf8(OemNameToAnsi(Raw));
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
  // The drive goes with its colon, so "C:/x/../y.txt" ends as "y.txt".
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    s.erase(0, 2);
  } else if (s.rfind("\\\\", 0) == 0) {
    // \\server\share\rest: drop server and share.
    size_t server = s.find('\\', 2);
    size_t share = server == std::string::npos ? server : s.find('\\', server + 1);
    s = share == std::string::npos ? std::string() : s.substr(share);
  }
  bool dir = !s.empty() && s.back() == '\\';
  std::vector<std::string_view> parts;
  bool climbed = false;
  std::string_view rest(s);
  while (!rest.empty()) {
    size_t p = rest.find('\\');
    std::string_view part = rest.substr(0, p);
    rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to cancel is kept and marks the name unsafe: "a/../../b" gives
      // "../b" with Unsafe true, while "a/../b" gives "b".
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
  if (dir && !out.empty()) out += '/';
  return out;
}

bool EntryDestination(const std::string& DestDir, std::string_view EntryName, std::string& Path) {
  bool unsafe = false;
  std::string name = NativeEntryName(EntryName, unsafe);
  // Path is left untouched whenever false is returned.
  if (unsafe || name.empty()) return false;
  Path = JoinPath(ExcludeTrailingPathDelimiter(DestDir), name);
  return true;
}
