/*
 * Path strings are taken apart and rebuilt under Posix or Windows rules, chosen per call by
 * PathStyle. Only DirectoryExists, which calls stat, touches the file system. Small helpers in the
 * anonymous namespace find the last delimiter, the extension dot and a component-by-component
 * prefix, and the public functions build on them: MatchPrefix serves IsSubPath and RelativePath,
 * Canonicalize serves ExpandPath, and ParentPath drives the upward walk of ExistingParent. Lengths
 * come from scanning UTF-8 lead bytes, counted as code points or, for the Windows limits, as
 * UTF-16 units. No state is kept between calls.
 */
#include "common/fs/PathUtils.h"

#include "common/base/StrUtils.h"

#include <sys/stat.h>

#include <vector>

namespace {
constexpr size_t npos = std::string_view::npos;

bool IsWin(PathStyle style) { return style == PathStyle::Windows; }

// Code points of UTF-8 text (a stray byte counts as one).
size_t CharCount(std::string_view s) {
  // Each byte that is not a continuation byte (10xxxxxx) starts a code point, so "aé" (61 C3 A9)
  // gives 2.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Length as Windows counts it: characters beyond the BMP take two units.
size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
    // A lead byte of 0xF0 or more starts a four-byte sequence, a code point above U+FFFF that
    // UTF-16 stores as a surrogate pair, so it adds a second unit: "a" plus an emoji (61 F0 9F 98
    // 80) gives 3.
    if (c >= 0xF0) ++n;
  }
  return n;
}

// The last count characters of s.
std::string_view LastChars(std::string_view s, size_t count) {
  size_t i = s.size();
  while (i > 0 && count > 0) {
    --i;
    // The count drops only on lead bytes, so the cut always falls at the start of a code point;
    // asking for more characters than s holds returns all of s.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) --count;
  }
  return s.substr(i);
}

bool EndsWithDelimiter(std::string_view s, PathStyle style) {
  return !s.empty() && s.back() == PathDelimiter(style);
}

// Position of the last delimiter (Windows: or drive colon), npos if none.
size_t LastNameDelimiter(std::string_view s, PathStyle style) {
  // On Windows the drive colon also splits, so the name of "C:foo" is "foo".
  return IsWin(style) ? s.find_last_of("\\:") : s.rfind('/');
}

// Position of the dot that starts the extension, npos if there is none.
size_t ExtensionDot(std::string_view s, PathStyle style) {
  // The search stops at the last delimiter (or colon), and only a dot found there counts:
  // "dir.x/file" gives npos, while ".profile" gives 0, making the whole name the extension.
  size_t i = IsWin(style) ? s.find_last_of(".\\:") : s.find_last_of("./");
  return i != npos && s[i] == '.' ? i : npos;
}

// Both texts end with a delimiter. Returns the length of the part of path
// that matches base component by component, npos if base is no prefix.
size_t MatchPrefix(std::string_view base, std::string_view path, PathStyle style) {
  const char d = PathDelimiter(style);
  size_t b = 0, p = 0;
  // Components are compared with SameFileName, so Windows ignores case; a leading delimiter gives
  // an empty first component on both sides. Example: base "/a/b/" and path "/a/b/c/" match "", "a"
  // and "b", leaving p = 5 at "c/". If path runs out of delimiters before base does, the result is
  // npos.
  while (b < base.size()) {
    size_t be = base.find(d, b), pe = path.find(d, p);
    if (be == npos || pe == npos) return npos;
    if (!SameFileName(base.substr(b, be - b), path.substr(p, pe - p), style)) return npos;
    b = be + 1;
    p = pe + 1;
  }
  return p;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts as a directory.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "." and ".." resolved without touching the file system; repeated
// delimiters collapse. ".." never climbs above a root.
std::string Canonicalize(std::string_view path, PathStyle style) {
  const char d = PathDelimiter(style);
  std::string root;
  size_t pos = 0;
  if (IsWin(style)) {
    std::string drive = ExtractFileDrive(path, style);
    if (!drive.empty()) {
      root = drive;
      pos = drive.size();
      // "C:\x" gets the root "C:\"; "C:x" keeps just "C:", so the result stays relative to that
      // drive's current directory.
      if (pos < path.size() && path[pos] == d) {
        root += d;
        ++pos;
      } else if (path.size() >= 2 && path[1] != ':') {
        root += d;  // a UNC share is always rooted
      }
    } else if (!path.empty() && path[0] == d) {
      root = d;
      pos = 1;
    }
  } else if (!path.empty() && path[0] == d) {
    root = d;
    pos = 1;
  }
  std::vector<std::string_view> parts;
  // The <= lets the text after the last delimiter be handled as a component; pos passes the end
  // only after that final part.
  while (pos <= path.size()) {
    size_t e = path.find(d, pos);
    if (e == npos) e = path.size();
    std::string_view part = path.substr(pos, e - pos);
    if (part == "..") {
      // ".." removes the last real component. With a root and nothing to remove it is dropped, so
      // "/.." gives "/". Without a root it is kept: "a/../../b" gives "../b".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (root.empty()) parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = e + 1;
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += d;
    out += parts[i];
  }
  // A trailing delimiter of the input survives only after some component, so "/a/" stays "/a/"
  // while "/" is not doubled.
  if (!parts.empty() && EndsWithDelimiter(path, style)) out += d;
  // A relative path that cancels out, such as "a/..", gives ".".
  if (out.empty()) out = ".";
  return out;
}
}  // namespace

std::string ExtractFileName(std::string_view path, PathStyle style) {
  size_t i = LastNameDelimiter(path, style);
  return std::string(i == npos ? path : path.substr(i + 1));
}

std::string ExtractFilePath(std::string_view path, PathStyle style) {
  size_t i = LastNameDelimiter(path, style);
  return i == npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string ExtractFileDir(std::string_view path, PathStyle style) {
  size_t i = LastNameDelimiter(path, style);
  if (i == npos) return {};
  // Keep the delimiter of a root ("/", "C:\", "\").
  if (i > 0 && path[i] == PathDelimiter(style)) {
    char prev = path[i - 1];
    // The delimiter is dropped only after an ordinary name character: "a/b" gives "a", while "/x"
    // gives "/" and "C:\x" gives "C:\". For "C:x" the colon is the split point, which gives "C:".
    if (prev != PathDelimiter(style) && !(IsWin(style) && prev == ':')) return std::string(path.substr(0, i));
  }
  return std::string(path.substr(0, i + 1));
}

std::string ExtractFileExt(std::string_view path, PathStyle style) {
  size_t i = ExtensionDot(path, style);
  return i == npos ? std::string() : std::string(path.substr(i));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext, PathStyle style) {
  size_t i = ExtensionDot(path, style);
  std::string r(i == npos ? path : path.substr(0, i));
  r += ext;
  return r;
}

std::string ExtractFileDrive(std::string_view path, PathStyle style) {
  if (!IsWin(style) || path.size() < 2) return {};
  if (path[1] == ':') return std::string(path.substr(0, 2));
  if (path[0] != '\\' || path[1] != '\\') return {};
  // \\server\share: up to the delimiter after the share name.
  size_t server = path.find('\\', 2);
  if (server == npos) return std::string(path);
  // "\\server\share\dir" gives "\\server\share"; without a delimiter after the server or share
  // name, the whole path is the drive.
  size_t share = path.find('\\', server + 1);
  return std::string(share == npos ? path : path.substr(0, share));
}

std::string ExcludeTrailingPathDelimiter(std::string_view path, PathStyle style) {
  // Only the Posix root is spared: on Windows "\" becomes "" and "C:\" becomes "C:".
  if (!EndsWithDelimiter(path, style) || (!IsWin(style) && path.size() == 1)) return std::string(path);
  return std::string(path.substr(0, path.size() - 1));
}

bool SameFileName(std::string_view a, std::string_view b, PathStyle style) {
  return IsWin(style) ? SameText(a, b) : a == b;
}

std::string SlashToBackslash(std::string_view path, PathStyle style) {
  std::string r(path);
  if (IsWin(style))
    for (char& c : r)
      if (c == '/') c = '\\';
  return r;
}

std::string WithTrailingDelimiter(std::string_view path, PathStyle style) {
  std::string r(path);
  if (!r.empty() && !EndsWithDelimiter(r, style)) r += PathDelimiter(style);
  return r;
}

std::string RemoveExtension(std::string_view name, PathStyle style) {
  // Only the delimiter ends the search (not a drive colon).
  size_t i = name.find_last_of(IsWin(style) ? ".\\" : "./");
  return std::string(i != npos && name[i] == '.' ? name.substr(0, i) : name);
}

std::string ReplaceExtension(std::string_view name, std::string_view ext, PathStyle style) {
  if (name.empty()) return {};
  std::string r = RemoveExtension(name, style);
  // "a.txt" with "bak" or ".bak" gives "a.bak"; an empty ext leaves "a".
  if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
  if (!ext.empty()) {
    r += '.';
    r += ext;
  }
  return r;
}

std::string JoinPath(std::string_view dir, std::string_view name, PathStyle style) {
  if (name.empty()) return std::string(dir);
  if (dir.empty()) return std::string(name);
  // WithTrailingDelimiter adds none if dir already ends with one, so "/d/" and "x" give "/d/x".
  return WithTrailingDelimiter(dir, style) + std::string(name);
}

std::string CompletePath(std::string_view dir, std::string_view name, std::string_view defExt, PathStyle style) {
  if (!defExt.empty() && defExt[0] == '.') defExt.remove_prefix(1);
  std::string r(name);
  // A dot in a directory part of the name is no extension.
  if (!defExt.empty() && ExtractFileName(name, style).find('.') == npos) {
    r += '.';
    r += defExt;
  }
  // On Windows any colon counts as rooted: dir "C:\d", name "x" and defExt "txt" give
  // "C:\d\x.txt", while name "D:y" gives "D:y.txt" with dir ignored.
  bool rooted = IsWin(style) ? (r.find(':') != npos || (!r.empty() && r[0] == '\\')) : (!r.empty() && r[0] == '/');
  if (rooted || dir.empty()) return r;
  return WithTrailingDelimiter(dir, style) + r;
}

std::string ShortenPath(std::string_view path, int maxLen, PathStyle style) {
  if (maxLen <= 3 || CharCount(path) <= static_cast<size_t>(maxLen)) return std::string(path);
  const size_t max = static_cast<size_t>(maxLen);
  const char d = PathDelimiter(style);
  // The delimiter before the last component, ignoring one trailing delimiter.
  size_t last = path.size() >= 2 ? path.rfind(d, path.size() - 2) : npos;
  if (last != npos) {
    const size_t first = path.find(d);
    const size_t tail = CharCount(path.substr(last));
    // Widen the run of directories replaced by "..." to the left until the
    // result fits; the run always starts right after a delimiter.
    for (size_t start = last > first ? path.rfind(d, last - 1) : npos; start != npos;
         start = start > first ? path.rfind(d, start - 1) : npos) {
      // Example with maxLen 20 and "/home/user/docs/file.txt" (24 characters): the tail is
      // "/file.txt" (9). Start 10 gives 11+3+9 = 23, which is too long; start 5 gives 6+3+9 = 18,
      // so the result is "/home/.../file.txt". The first candidate already replaces one directory,
      // and the run grows left to the first delimiter at most.
      if (CharCount(path.substr(0, start + 1)) + 3 + tail <= max) {
        std::string r(path.substr(0, start + 1));
        r += "...";
        r += path.substr(last);
        return r;
      }
    }
  }
  // When no delimiter exists or no prefix fits, the result is "..." plus the last maxLen-3
  // characters, exactly maxLen characters in all.
  return "..." + std::string(LastChars(path, max - 3));
}

std::string ParentPath(std::string_view path, PathStyle style) {
  // Windows strips one trailing delimiter unconditionally, so "\" becomes ""; Posix keeps a lone
  // "/" through ExcludeTrailingPathDelimiter.
  std::string p = IsWin(style) && EndsWithDelimiter(path, style) ? std::string(path.substr(0, path.size() - 1))
                                                                 : ExcludeTrailingPathDelimiter(path, style);
  size_t i = p.rfind(PathDelimiter(style));
  if (i == npos) return p;
  // "C:\a\b\" gives "C:\a" and "C:\a" gives "C:"; with no delimiter at all, p is returned as it
  // is.
  if (i == 0) return IsWin(style) ? p : std::string(1, '/');
  return p.substr(0, i);
}

bool IsSubPath(std::string_view base, std::string_view path, PathStyle style) {
  if (base.empty()) return false;
  // Appending a delimiter to both makes the match whole-component: "/ab" is not below "/a", since
  // "ab" and "a" differ.
  return MatchPrefix(WithTrailingDelimiter(base, style), WithTrailingDelimiter(path, style), style) != npos;
}

bool IsAbsolutePath(std::string_view path, PathStyle style) {
  if (path.empty()) return false;
  // Any colon counts, so the drive-relative "C:x" is treated as absolute.
  if (IsWin(style)) return path[0] == '\\' || path.find(':') != npos;
  return path[0] == '/';
}

std::string RelativePath(std::string_view base, std::string_view path, PathStyle style) {
  std::string b = WithTrailingDelimiter(base, style), p = WithTrailingDelimiter(path, style);
  if (b.empty()) return std::string(path);
  size_t n = MatchPrefix(b, p, style);
  // Base "/a" with path "/a/b" gives "b/" (p carries the added delimiter); a path outside base
  // comes back as given, without that delimiter.
  return n == npos ? std::string(path) : p.substr(n);
}

std::string ExpandPath(std::string_view base, std::string_view path, PathStyle style) {
  if (IsAbsolutePath(path, style)) return std::string(path);
  // Without a base the path is only tidied; joining to "" would root it.
  std::string joined = base.empty() ? std::string(path) : WithTrailingDelimiter(base, style) + std::string(path);
  // Example: base "/srv/data" and path "../x" join to "/srv/data/../x", which resolves to
  // "/srv/x".
  std::string r = Canonicalize(joined, style);
  if (IsWin(style) && Utf16Length(r) >= 260) return std::string(path);
  return r;
}

std::string CommonPath(std::string_view path1, std::string_view path2, PathStyle style) {
  const std::string a = WithTrailingDelimiter(path1, style), b = WithTrailingDelimiter(path2, style);
  const char d = PathDelimiter(style);
  size_t pa = 0, pb = 0;
  // An empty path1 skips the loop and gives "". Because a ends with a delimiter, ea is never npos
  // inside the loop. Example (Windows): "\a\b\c" and "\a\B\d" give "\a\b\"; on Posix "/a/b/c" and
  // "/a/B/d" give "/a/".
  while (pa < a.size()) {
    size_t ea = a.find(d, pa), eb = b.find(d, pb);
    if (eb == npos || !SameFileName(std::string_view(a).substr(pa, ea - pa), std::string_view(b).substr(pb, eb - pb), style))
      break;
    pa = ea + 1;
    pb = eb + 1;
  }
  return a.substr(0, pa);
}

std::string ExistingParent(std::string_view path, std::string_view def, PathStyle style) {
  return ExistingParent(path, def, DirectoryExists, style);
}

std::string ExistingParent(std::string_view path, std::string_view def,
                           const std::function<bool(const std::string&)>& directoryExists, PathStyle style) {
  // Relative paths are never looked up, because they would be resolved against the process working
  // directory.
  if (!IsAbsolutePath(path, style)) return std::string(def);
  std::string p(path);
  if (directoryExists(p)) return p;
  // A UNC path that does not exist gives def without testing its parents.
  if (IsWin(style) && p.size() >= 2 && p[0] == '\\' && p[1] == '\\') return std::string(def);
  const std::string drive = ExtractFileDrive(path, style);
  for (;;) {
    std::string q = ParentPath(p, style);
    // The walk ends when ParentPath no longer shortens the path, yields "", or reaches the bare
    // drive, and none of these is tested. Posix "/a/b" with only "/" existing gives "/"; for
    // Windows "C:\a\b", "C:" is not tested.
    if (q == p || q.empty() || (!drive.empty() && SameFileName(q, drive, style))) return std::string(def);
    if (directoryExists(q)) return q;
    p = std::move(q);
  }
}

std::string PathWithoutDrive(std::string_view path, PathStyle style) {
  std::string drive = ExtractFileDrive(path, style);
  // "C:\x\y" gives "x\y\" through RelativePath, and "\\srv\sh\d" gives "d\"; "C:x" is no match
  // under MatchPrefix and comes back unchanged.
  return drive.empty() ? std::string(path) : RelativePath(drive, path, style);
}

std::string ExtendedPath(std::string_view path, PathStyle style) {
  if (!IsWin(style)) return std::string(path);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    if (path.size() >= 4 && path[2] == '?' && path[3] == '\\') return std::string(path);
    // "\\srv\sh" becomes "\\?\UNC\srv\sh"; a path already in "\\?\" form is left alone.
    return "\\\\?\\UNC\\" + std::string(path.substr(2));
  }
  // A second character other than ':' means the path is relative or rooted with no drive, and it
  // gets no prefix.
  if (path.size() >= 2 && path[1] != ':') return std::string(path);  // relative
  // 248 = the directory-name limit (260 - 12).
  if (Utf16Length(path) >= 248) return "\\\\?\\" + std::string(path);
  return std::string(path);
}
