#pragma once
// File information, timestamps, attributes, copies and directory helpers of
// the file layer. Functions returning int return 0 or a Windows error code
// (WinError.h) unless noted. Paths are native.
//
// Windows attributes on Linux: read-only <=> no owner write bit (files;
// a directory keeps it as a stored bit only, since a directory without write
// permission could no longer be filled); directory <=> directory; reparse
// point <=> symbolic link; hidden <=> leading dot or stored bit. The other
// bits are stored in the extended attribute "user.DOSATTRIB" as Samba writes
// it ("0x21"), where the file system allows user attributes; a file without
// it reads as archive.
#include "common/base/Umask.h"
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

inline constexpr uint32_t faReadOnly = 0x0001;
inline constexpr uint32_t faHidden = 0x0002;
inline constexpr uint32_t faSysFile = 0x0004;
inline constexpr uint32_t faVolumeID = 0x0008;
inline constexpr uint32_t faDirectory = 0x0010;
inline constexpr uint32_t faArchive = 0x0020;
inline constexpr uint32_t faNormal = 0x0080;
inline constexpr uint32_t faTemporary = 0x0100;
inline constexpr uint32_t faReparsePoint = 0x0400;
inline constexpr uint32_t faCompressed = 0x0800;
inline constexpr uint32_t faAnyFile = 0x01FF;

// Name of the extended attribute holding the stored attribute bits.
inline constexpr const char* DosAttribXattr = "user.DOSATTRIB";

struct TFileAttributeData {
  uint32_t Attributes = 0;
  FILETIME CreationTime = 0;  // birth time where the file system keeps one, else last write
  FILETIME LastAccessTime = 0;
  FILETIME LastWriteTime = 0;
  uint64_t Size = 0;  // 0 for directories and symbolic links
  uint32_t Mode = 0;  // file type and permission bits (st_mode)
};

// Attributes, times and size. With followLink a symbolic link is resolved
// (a dangling link fails with 2); without it the link itself is described:
// reparse point, plus directory when it points to one.
int GetFileAttributeData(const std::string& name, TFileAttributeData& data, bool followLink);
// Equal names, or two names of one file or directory (links followed).
bool SameFile(const std::string& a, const std::string& b);
// The same for an open file (as GetFileAttributeData with followLink): name
// is the path it was opened by, which gives the hidden bit.
int GetFileAttributeDataOfHandle(int fd, const std::string& name, TFileAttributeData& data);
// The text of a symbolic link (may be relative to the link's directory).
bool GetLinkTarget(const std::string& name, std::string& target);
FILETIME GetFileLastWriteTime(const std::string& name);  // UTC; 0 on error
int64_t GetFileLength(const std::string& name);  // 0 on error
TDateTime GetFileAge(const std::string& name, bool followLink = true);  // local; 0 on error
TDateTime GetDirectoryTime(const std::string& name);  // local; 0 if no directory
bool IsReparsePoint(const std::string& name);  // a symbolic link

// Attributes, -1 on failure.
int FileGetAttr(const std::string& name, bool followLink = true);
// Writes attributes: read-only to the permission bits (files: all write bits
// cleared, or the owner's set), the others to the stored bits. A file system
// without user attributes keeps only read-only; a symbolic link itself
// (followLink false) keeps nothing. 0 or an error code.
int FileSetAttr(const std::string& name, uint32_t attr, bool followLink = true);
// FileSetAttr on an open file reached by path name.
int FileSetAttrOfHandle(int fd, const std::string& name, uint32_t attr);
// The attributes a regular file named name with permission bits mode and
// no stored bits reads as (what a newly created file has).
uint32_t NewFileAttributes(const std::string& name, mode_t mode);
// Sets (or with clear, clears) the bits of attr; 2 if the attributes cannot
// be read; writes only when the value changes.
int ModifyFileAttributes(const std::string& name, uint32_t attr, bool clear, bool followLink = true);

// A FILETIME that cannot be converted to a date or lies more than one day
// in the future is replaced by the current time.
FILETIME PlausibleFileTime(FILETIME ft);
// Sets only the last-write time (UTC).
int SetFileLastWriteTime(const std::string& name, FILETIME ft, bool checkTime);
int SetFileDateTime(const std::string& name, TDateTime utc);
// Valid false stamps the current time. AllTimes sets last access as well;
// the creation time cannot be set on Linux and is skipped. Without
// followLink a symbolic link gets the times itself.
int SetFileTimestamps(const std::string& name, const TFileTimestamps& ts, bool checkTime, bool followLink,
                      bool allTimes);
// SetFileTimestamps on an open file.
int SetFileTimestampsOfHandle(int fd, const TFileTimestamps& ts, bool checkTime, bool allTimes);
// FAT (local) date/time as last-write time; 87 for impossible fields.
int SetFileDosTime(const std::string& name, uint32_t dosTime, bool followLink);

struct TFindData;
// Last-write time and attributes of a source directory entry applied to a
// directory: > 0 the time failed, < 0 (negated code) the attributes failed.
int SetTimeAndAttributes(const std::string& dirName, const TFindData& source);

inline constexpr size_t DefaultCopyBufferSize = 256 * 1024;
// Copies the bytes of source to dest (created or truncated). Equal names or
// the same file give 0 without copying. A bufferSize of 0 means the default.
int CopyFileData(const std::string& source, const std::string& dest, size_t bufferSize);
// Copies source to dest with the source's last-write time and attributes
// (attr < 0) or attr. Raises ECopyError.
void CopyFileWithTimestamp(const std::string& source, const std::string& dest, int attr, size_t bufferSize);
// Permission bits (without set-user and set-group id) and POSIX access list
// (the default list too between directories).
int CopySecurity(const std::string& source, const std::string& dest);
// Linux files have no alternate data streams: always 120.
int CopyAlternateStreams(const std::string& source, const std::string& dest);

bool FileExists(const std::string& name, bool followLink = true);  // not a directory
// Whether anything (a dangling link too) is there under name.
bool EntryExists(const std::string& name);
// Kind, permission bits and size of an entry, without the attribute and
// time lookups of GetFileAttributeData (one system call).
struct TFileMode {
  uint32_t Mode = 0;  // file type and permission bits (st_mode)
  int64_t Size = 0;
  bool IsRegular() const;
  bool IsDirectory() const;
};
int GetFileMode(const std::string& name, TFileMode& mode, bool followLink = true);
// Sets the permission bits (chmod; links followed).
int SetFileMode(const std::string& name, uint32_t mode);
bool DirectoryExists(const std::string& name, bool followLink = true);
// Creates dir with all missing parents; true if it exists afterwards.
bool ForceDirectories(const std::string& dir);
// Removes an empty directory, first clearing its read-only attribute when
// asked (and only if that succeeded).
int RemoveDir(const std::string& dir, bool clearReadOnly = false);
bool IsDirectoryEmpty(const std::string& dir);
// Whether an entry "*" + "." + ext (find-file mask) exists in dir.
bool FileTypeExists(const std::string& dir, const std::string& ext);

struct TDeleteTreeCounts {
  int Files = 0;
  int Directories = 0;
  int Failures = 0;
};
// Deletes everything below dir, and dir too with deleteRoot. A directory
// that keeps an entry stays, and so do its parents. Symbolic links are
// removed, never followed. True if nothing failed.
bool DeleteDirectoryTree(const std::string& dir, bool deleteRoot, TDeleteTreeCounts* counts = nullptr);

// The user's private temporary folder with a trailing delimiter; empty when
// no safe folder can be had.
std::string GetTempDirectory();

