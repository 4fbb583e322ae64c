#pragma once
// Path-string helpers. Every helper takes a PathStyle: Native (the running
// system's rules) by default, Windows for paths that came from a Windows
// backup or that keep the Windows rules (`\`, drive letters, UNC, `\\?\`,
// names compared without regard to case), Posix for Linux paths (`/`, no
// drives, names compared exactly as the file system does).
// All functions work on UTF-8 strings; "characters" are code points, except
// the Windows length limits, which count UTF-16 units as Windows does.
#include <functional>
#include <string>
#include <string_view>

enum class PathStyle {
  Posix,
  Windows,
#ifdef _WIN32
  Native = Windows,
#else
  Native = Posix,
#endif
};

inline constexpr char PathDelimiter(PathStyle style = PathStyle::Native) {
  return style == PathStyle::Windows ? '\\' : '/';
}
inline constexpr bool IsPathDelimiter(char c, PathStyle style = PathStyle::Native) {
  return c == PathDelimiter(style);
}

// Delphi-style basics.
// Text after the last delimiter (Windows: also after a drive colon).
std::string ExtractFileName(std::string_view path, PathStyle style = PathStyle::Native);
// Text up to and including the last delimiter (Windows: or drive colon).
std::string ExtractFilePath(std::string_view path, PathStyle style = PathStyle::Native);
// As ExtractFilePath without the trailing delimiter, except at a root
// ("/", "C:\", "\") which is kept whole.
std::string ExtractFileDir(std::string_view path, PathStyle style = PathStyle::Native);
// Extension of the last component with its dot ("" if it has none).
std::string ExtractFileExt(std::string_view path, PathStyle style = PathStyle::Native);
// Extension replaced by ext (given with its dot, or empty to remove it).
std::string ChangeFileExt(std::string_view path, std::string_view ext, PathStyle style = PathStyle::Native);
// "C:" or "\\server\share" (Windows); always empty for Posix.
std::string ExtractFileDrive(std::string_view path, PathStyle style = PathStyle::Native);
// One trailing delimiter removed; the Posix root "/" stays as it is.
std::string ExcludeTrailingPathDelimiter(std::string_view path, PathStyle style = PathStyle::Native);
// Equality of file names: exact on Posix, case-insensitive on Windows.
bool SameFileName(std::string_view a, std::string_view b, PathStyle style = PathStyle::Native);

// Windows: every '/' replaced by '\'. Posix: unchanged ('\' is an ordinary
// character in Linux names).
std::string SlashToBackslash(std::string_view path, PathStyle style = PathStyle::Native);
// Empty stays empty; otherwise a delimiter is appended if missing.
std::string WithTrailingDelimiter(std::string_view path, PathStyle style = PathStyle::Native);
// The Delphi name of WithTrailingDelimiter.
inline std::string IncludeTrailingPathDelimiter(std::string_view path, PathStyle style = PathStyle::Native) {
  return WithTrailingDelimiter(path, style);
}
// Removes the extension of the last component (a dot before the last
// delimiter is no extension).
std::string RemoveExtension(std::string_view name, PathStyle style = PathStyle::Native);
// Empty name gives empty; otherwise the extension becomes ext (one leading
// dot of ext is optional; an empty ext removes the extension).
std::string ReplaceExtension(std::string_view name, std::string_view ext, PathStyle style = PathStyle::Native);
// dir + delimiter + name; either part empty gives the other.
std::string JoinPath(std::string_view dir, std::string_view name, PathStyle style = PathStyle::Native);
// name gets "." + defExt when its last component has no dot; an absolute
// name (or an empty dir) ignores dir.
std::string CompletePath(std::string_view dir, std::string_view name, std::string_view defExt,
                         PathStyle style = PathStyle::Native);
// For display: at most maxLen characters (when maxLen > 3), directories
// before the last component replaced by "...".
std::string ShortenPath(std::string_view path, int maxLen, PathStyle style = PathStyle::Native);
// The path without its last component. A path without a parent (Windows:
// "\name"; no delimiter at all) is returned without its trailing delimiter;
// on Posix the parent of "/name" is "/".
std::string ParentPath(std::string_view path, PathStyle style = PathStyle::Native);
// Whether path is base itself or lies below it.
bool IsSubPath(std::string_view base, std::string_view path, PathStyle style = PathStyle::Native);
// Windows: starts with '\' or holds a ':'. Posix: starts with '/'.
bool IsAbsolutePath(std::string_view path, PathStyle style = PathStyle::Native);
// Equal directories give ""; a path below base gives the part below it with
// a trailing delimiter; any other path is returned unchanged.
std::string RelativePath(std::string_view base, std::string_view path, PathStyle style = PathStyle::Native);
// An absolute path stays unchanged; a relative one is joined to base and
// "." and ".." are resolved lexically. Windows: a result of 260 or more
// characters fails, and the path is returned unchanged.
std::string ExpandPath(std::string_view base, std::string_view path, PathStyle style = PathStyle::Native);
// The leading directories both paths share, with trailing delimiter, as
// spelt in path1; "" if the first components differ.
std::string CommonPath(std::string_view path1, std::string_view path2, PathStyle style = PathStyle::Native);
// The path itself or its nearest existing ancestor directory; def when the
// path is empty or relative, or nothing up to the drive exists.
std::string ExistingParent(std::string_view path, std::string_view def, PathStyle style = PathStyle::Native);
// The same with the directory test supplied by the caller.
std::string ExistingParent(std::string_view path, std::string_view def,
                           const std::function<bool(const std::string&)>& directoryExists,
                           PathStyle style = PathStyle::Native);
// The path relative to its drive part (Windows); unchanged without a drive.
std::string PathWithoutDrive(std::string_view path, PathStyle style = PathStyle::Native);
// False for "." and "..": enumerations skip these.
inline bool IsNotDotEntry(std::string_view name) { return name != "." && name != ".."; }
// Windows: the "\\?\" form of long drive paths and of every UNC path.
// Posix: unchanged.
std::string ExtendedPath(std::string_view path, PathStyle style = PathStyle::Native);
