// Reading and writing attributes, file information and links.
#include "common/fs/FileUtils.h"
#include "common/fs/FileUtilsInternal.h"
#include "common/fs/PathUtils.h"
#include "common/fs/WinError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {
FILETIME FileTimeOf(const struct statx_timestamp& t) {
  // Seconds become 100-ns ticks and are shifted to the FILETIME epoch; e.g. tv_sec 1, tv_nsec 500
  // gives 10000005 ticks before the shift. Times before that epoch clamp to 0.
  const int64_t ticks = (static_cast<int64_t>(t.tv_sec) * 10000000) + t.tv_nsec / 100;
  const int64_t ft = ticks + static_cast<int64_t>(FileTimeUnixEpoch);
  return ft < 0 ? 0 : static_cast<FILETIME>(ft);
}

// Samba keeps the attributes as hex text ("0x21"), possibly followed by a
// NUL and a binary record; only the text is used.
bool ParseDosAttrib(const char* value, size_t len, uint32_t& attr) {
  const std::string text(value, strnlen(value, len));
  // Accepts only "0x" plus hex digits up to the first NUL: "0x21" gives 0x21, while "0x", "0xZZ"
  // and "0x2g" are refused and leave attr unchanged.
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  char* end = nullptr;
  const unsigned long v = strtoul(text.c_str() + 2, &end, 16);
  if (end == text.c_str() + 2 || *end != '\0') return false;
  attr = static_cast<uint32_t>(v);
  return true;
}

// Get(buffer, size) reads the extended attribute like getxattr.
template <class TGet>
void ReadStored(TGet Get, TEntryInfo& info) {
  char buf[512];
  ssize_t n = Get(buf, sizeof buf);
  std::vector<char> big;
  // The value did not fit, so its size is queried and it is read again into a heap buffer; above
  // 64 KiB or on any failure the function returns and HasStored is not set.
  if (n < 0 && errno == ERANGE) {
    const ssize_t size = Get(nullptr, 0);
    if (size <= 0 || size > 65536) return;
    big.resize(static_cast<size_t>(size));
    n = Get(big.data(), big.size());
  }
  if (n <= 0) return;
  info.HasStored = ParseDosAttrib(big.empty() ? buf : big.data(), static_cast<size_t>(n), info.Stored);
}

void ReadStoredOf(const std::string& name, bool followLink, TEntryInfo& info) {
  ReadStored(
      [&](void* buf, size_t size) {
        return followLink ? getxattr(name.c_str(), DosAttribXattr, buf, size)
                          : lgetxattr(name.c_str(), DosAttribXattr, buf, size);
      },
      info);
}

bool IsHiddenName(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // ".x" is hidden; ".", ".." and names without a leading dot are not. Only the last path
  // component is tested.
  return base.size() > 1 && base[0] == '.' && base != "..";
}

// name: the entry's path relative to dirFd (AT_FDCWD: the working
// directory) or absolute.
uint32_t AttributesOf(int dirFd, std::string_view name, const TEntryInfo& info) {
  const mode_t mode = info.Sx.stx_mode;
  if (info.IsLink) {
    struct stat target;
    // A link reports its target's kind (fstatat follows it) but no stored bits or read-only; a
    // broken link shows as a file.
    const bool dir = fstatat(dirFd, std::string(name).c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
    return faReparsePoint | (dir ? faDirectory : faArchive) | (IsHiddenName(name) ? faHidden : 0);
  }
  const bool dir = S_ISDIR(mode);
  // Without stored bits a file starts as archive and a directory as nothing. Stored bits never
  // supply directory, reparse or normal, which come from the mode.
  uint32_t a = info.HasStored ? info.Stored & ~(faDirectory | faReparsePoint | faNormal) : (dir ? 0 : faArchive);
  if (dir) {
    a |= faDirectory;
  } else {
    // For files, read-only always follows the owner write bit and overrides the stored bit; a
    // directory keeps its stored read-only. Example: mode 0444 with no stored bits gives archive
    // plus read-only.
    a &= ~faReadOnly;
    if ((mode & S_IWUSR) == 0) a |= faReadOnly;
  }
  if (IsHiddenName(name)) a |= faHidden;
  // With nothing set (a plain directory without stored bits) the entry reads as faNormal.
  return a == 0 ? faNormal : a;
}
}  // namespace

namespace {
void FillData(int dirFd, std::string_view name, const TEntryInfo& info, TFileAttributeData* data) {
  if (!data) return;
  data->Attributes = AttributesOf(dirFd, name, info);
  data->LastAccessTime = FileTimeOf(info.Sx.stx_atime);
  data->LastWriteTime = FileTimeOf(info.Sx.stx_mtime);
  // Without a birth time the creation time falls back to the modification time; non-regular
  // entries report size 0.
  data->CreationTime = (info.Sx.stx_mask & STATX_BTIME) != 0 ? FileTimeOf(info.Sx.stx_btime) : data->LastWriteTime;
  data->Size = S_ISREG(info.Sx.stx_mode) ? info.Sx.stx_size : 0;
  data->Mode = info.Sx.stx_mode;
}

constexpr unsigned EntryMask = STATX_BASIC_STATS | STATX_BTIME;

// The stored bits need write permission: written before it is taken away.
template <class TChmod, class TSetStored>
int ApplyAttributes(const TEntryInfo& info, const TFileAttributeData& data, uint32_t attr, TChmod Chmod,
                    TSetStored SetStored) {
  if (info.IsLink) return ERROR_SUCCESS;  // a link itself has no attributes to keep
  const bool dir = S_ISDIR(info.Sx.stx_mode);
  attr &= ~(faNormal | faReparsePoint | faDirectory);
  // Stored bits are written only when a reader would see a difference.
  const uint32_t compare = ~(faNormal | faReparsePoint | faDirectory | (dir ? 0 : faReadOnly));
  // For files, read-only is left out of the comparison because it lives in the mode; for
  // directories it exists only in the stored bits.
  const bool store = (data.Attributes & compare) != (attr & compare);
  const bool readOnly = (attr & faReadOnly) != 0;
  const bool changeMode = !dir && readOnly != ((data.Attributes & faReadOnly) != 0);
  auto writeStored = [&]() {
    char text[16];
    snprintf(text, sizeof text, "0x%x", attr | (dir ? faDirectory : 0));
    // A file system without extended attributes (ENOTSUP) is not an error, and the mode change
    // still applies.
    if (SetStored(text, strlen(text)) != 0 && errno != ENOTSUP) return LastWinError();
    return ERROR_SUCCESS;
  };
  if (store && readOnly)
    if (const int rc = writeStored()) return rc;
  if (changeMode) {
    const mode_t mode = info.Sx.stx_mode & 07777;
    // Setting read-only clears all three write bits, while clearing it restores only the owner's
    // write bit.
    if (Chmod(readOnly ? mode & ~0222 : mode | S_IWUSR) != 0) return LastWinError();
  }
  if (store && !readOnly) return writeStored();
  return ERROR_SUCCESS;
}
}  // namespace

int ReadEntryAt(int dirFd, const char* relName, std::string_view dirPath, bool followLink, bool readStored,
                TEntryInfo& info, TFileAttributeData* data) {
  info = TEntryInfo{};
  // The entry itself is examined first; only a link with followLink is looked up again through it,
  // after which it counts as its target.
  if (statx(dirFd, relName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, EntryMask, &info.Sx) != 0)
    return LastWinError();
  // Stored bits are read for directories even without readStored, since only those bits hold a
  // directory's read-only state.
  info.IsLink = S_ISLNK(info.Sx.stx_mode);
  if (info.IsLink && followLink) {
    if (statx(dirFd, relName, AT_NO_AUTOMOUNT, EntryMask, &info.Sx) != 0) return LastWinError();
    info.IsLink = false;
  }
  // There is no getxattr relative to a directory: the whole path.
  if (!info.IsLink && (readStored || S_ISDIR(info.Sx.stx_mode)))
    ReadStoredOf(dirPath.empty() ? std::string(relName) : JoinPath(dirPath, relName), followLink, info);
  FillData(dirFd, relName, info, data);
  return ERROR_SUCCESS;
}

int ReadEntry(const std::string& name, bool followLink, TEntryInfo& info, TFileAttributeData* data) {
  return ReadEntryAt(AT_FDCWD, name.c_str(), {}, followLink, true, info, data);
}

namespace {
int ReadHandle(int fd, const std::string& name, TEntryInfo& info, TFileAttributeData* data) {
  info = TEntryInfo{};
  // The descriptor itself is examined; name serves only the hidden-name test, because a non-link
  // entry needs nothing else from the file system.
  if (statx(fd, "", AT_EMPTY_PATH, EntryMask, &info.Sx) != 0) return LastWinError();
  ReadStored([&](void* buf, size_t size) { return fgetxattr(fd, DosAttribXattr, buf, size); }, info);
  FillData(AT_FDCWD, name, info, data);
  return ERROR_SUCCESS;
}
}  // namespace

int GetFileAttributeDataOfHandle(int fd, const std::string& name, TFileAttributeData& data) {
  TEntryInfo info;
  return ReadHandle(fd, name, info, &data);
}

uint32_t NewFileAttributes(const std::string& name, mode_t mode) {
  TEntryInfo info{};
  // Predicts the attributes of a new regular file with mode and no stored bits: "a.txt" with 0644
  // gives archive, ".x" with 0444 gives archive, read-only and hidden.
  info.Sx.stx_mode = static_cast<uint16_t>(S_IFREG | (mode & 07777));
  return AttributesOf(AT_FDCWD, name, info);
}

int FileSetAttrOfHandle(int fd, const std::string& name, uint32_t attr) {
  TEntryInfo info;
  TFileAttributeData data;
  if (const int rc = ReadHandle(fd, name, info, &data)) return rc;
  return ApplyAttributes(
      info, data, attr, [&](mode_t mode) { return fchmod(fd, mode); },
      [&](const char* text, size_t len) { return fsetxattr(fd, DosAttribXattr, text, len, 0); });
}

int GetFileAttributeData(const std::string& name, TFileAttributeData& data, bool followLink) {
  TEntryInfo info;
  return ReadEntry(name, followLink, info, &data);
}

bool GetLinkTarget(const std::string& name, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink(name.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    // readlink neither terminates the text nor reports truncation, so a result that fills the
    // buffer is retried with four times the space: 256, 1024, 4096 and so on.
    if (static_cast<size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 4);
  }
}

FILETIME GetFileLastWriteTime(const std::string& name) {
  TFileAttributeData data;
  // Failure gives 0, as it does in GetFileLength below, which also gives 0 for any non-regular
  // file.
  return GetFileAttributeData(name, data, true) == 0 ? data.LastWriteTime : 0;
}

int64_t GetFileLength(const std::string& name) {
  TFileAttributeData data;
  return GetFileAttributeData(name, data, true) == 0 ? static_cast<int64_t>(data.Size) : 0;
}

TDateTime GetFileAge(const std::string& name, bool followLink) {
  TFileAttributeData data;
  TDateTime dt;
  // A failed lookup and a time that cannot be converted both give 0.
  if (GetFileAttributeData(name, data, followLink) != 0 || !FileTimeToLocalDateTime(data.LastWriteTime, dt))
    return 0;
  return dt;
}

TDateTime GetDirectoryTime(const std::string& name) {
  TFileAttributeData data;
  TDateTime dt;
  // Only a directory, after following links, yields a time.
  if (GetFileAttributeData(name, data, true) != 0 || (data.Attributes & faDirectory) == 0 ||
      !FileTimeToLocalDateTime(data.LastWriteTime, dt))
    return 0;
  return dt;
}

bool IsReparsePoint(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int FileGetAttr(const std::string& name, bool followLink) {
  TFileAttributeData data;
  return GetFileAttributeData(name, data, followLink) == 0 ? static_cast<int>(data.Attributes) : -1;
}

int FileSetAttr(const std::string& name, uint32_t attr, bool followLink) {
  TEntryInfo info;
  TFileAttributeData data;
  if (const int rc = ReadEntry(name, followLink, info, &data)) return rc;
  // The current state is read first so ApplyAttributes can skip unchanged parts; with followLink
  // false a link is left alone.
  return ApplyAttributes(
      info, data, attr, [&](mode_t mode) { return chmod(name.c_str(), mode); },
      [&](const char* text, size_t len) { return setxattr(name.c_str(), DosAttribXattr, text, len, 0); });
}

int ModifyFileAttributes(const std::string& name, uint32_t attr, bool clear, bool followLink) {
  const int old = FileGetAttr(name, followLink);
  if (old == -1) return ERROR_FILE_NOT_FOUND;
  const uint32_t cur = static_cast<uint32_t>(old);
  // Example: clearing read-only from read-only plus archive leaves archive; an unchanged value
  // skips the write.
  const uint32_t value = clear ? cur & ~attr : cur | attr;
  return value == cur ? ERROR_SUCCESS : FileSetAttr(name, value, followLink);
}

bool FileExists(const std::string& name, bool followLink) {
  const int attr = FileGetAttr(name, followLink);
  // Without followLink a link to a directory still counts as a directory here, because
  // AttributesOf gives links their target's kind.
  return attr != -1 && (attr & faDirectory) == 0;
}

bool DirectoryExists(const std::string& name, bool followLink) {
  const int attr = FileGetAttr(name, followLink);
  return attr != -1 && (attr & faDirectory) != 0;
}

bool EntryExists(const std::string& name) {
  struct stat st;
  // Uses lstat, so a broken link still exists here.
  return lstat(name.c_str(), &st) == 0;
}

bool TFileMode::IsRegular() const { return S_ISREG(Mode); }

bool TFileMode::IsDirectory() const { return S_ISDIR(Mode); }

int GetFileMode(const std::string& name, TFileMode& mode, bool followLink) {
  struct stat st;
  // When not following, a link's size is that of the link itself, the length of its target text.
  if ((followLink ? stat(name.c_str(), &st) : lstat(name.c_str(), &st)) != 0) return LastWinError();
  mode.Mode = st.st_mode;
  mode.Size = static_cast<int64_t>(st.st_size);
  return 0;
}

int SetFileMode(const std::string& name, uint32_t mode) {
  return chmod(name.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : LastWinError();
}
