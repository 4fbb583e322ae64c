// Copying file data, a file with its timestamp and attributes, and access
// rights.
#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"

#include <acl/libacl.h>
#include <cerrno>
#include <memory>
#include <sys/acl.h>
#include <sys/stat.h>
#include <vector>

// Equal strings count as the same file without touching the disk. Otherwise both names must stat
// successfully, with links followed, and share device and inode. A destination that does not exist
// yet therefore never counts as the same file.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// One copy loop: 0 or the first error; where tells which side failed.
enum class TCopySide { None, Read, Write };
// Each pass reads up to a full buffer and writes all of what was read. The loop stops after the
// first read that returns fewer bytes than the buffer holds. With a 256 KiB buffer, 600 KiB reads
// as 256, 256 and 88, so the copy ends after three writes. Exactly 512 KiB reads as 256, 256 and
// 0, so the copy ends on the empty third read.
int CopyStreams(TExtFileStream& in, TExtFileStream& out, std::vector<char>& buffer, TCopySide& where) {
  where = TCopySide::None;
  for (;;) {
    ssize_t got = 0, put = 0;
    if (const int rc = in.Read(buffer.data(), buffer.size(), got)) {
      where = TCopySide::Read;
      return rc;
    }
    if (got > 0) {
      if (const int rc = out.Write(buffer.data(), static_cast<size_t>(got), put)) {
        where = TCopySide::Write;
        return rc;
      }
      // A write that reports no error but stores fewer bytes than it was given is reported as a
      // full disk.
      if (put < got) {
        where = TCopySide::Write;
        return ERROR_DISK_FULL;
      }
    }
    if (static_cast<size_t>(got) < buffer.size()) break;
  }
  // A delayed write error shows at close.
  if (const int rc = out.Close()) {
    where = TCopySide::Write;
    return rc;
  }
  return ERROR_SUCCESS;
}

// Deleter that lets CopyAcl release the result of acl_get_file through acl_free on every return
// path.
struct TAclFree {
  void operator()(void* p) const { acl_free(p); }
};
using TAclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, TAclFree>;

// These errno values mean the file system has no access lists. CopyAcl and CopySecurity both treat
// that case as nothing to carry.
bool NotSupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// Copies one access list; 0, or an errno value.
int CopyAcl(const std::string& source, const std::string& dest, acl_type_t type) {
  // A null result returns errno at once. That includes a source without access-list support, which
  // CopySecurity may still accept.
  TAclPtr acl(acl_get_file(source.c_str(), type));
  if (!acl) return errno;
  if (acl_set_file(dest.c_str(), type, acl.get()) != 0) {
    const int err = errno;
    // A list the mode bits express fully is carried by them already.
    if (NotSupported(err) && type == ACL_TYPE_ACCESS && acl_equiv_mode(acl.get(), nullptr) == 0) return 0;
    return err;
  }
  return 0;
}
}  // namespace

// The source is opened before the destination, so a source that cannot be opened leaves the
// destination untouched. Errors come back as the stream exception's code rather than as
// exceptions. Times and attributes are not copied.
int CopyFileData(const std::string& source, const std::string& dest, size_t bufferSize) {
  if (SameFile(source, dest)) return ERROR_SUCCESS;
  std::unique_ptr<TExtFileStream> in, out;
  try {
    in = std::make_unique<TExtFileStream>(source, fmOpenRead | fmShareDenyNone);
  } catch (const EExtFileStreamError& e) {
    return e.ErrorCode;
  }
  try {
    out = std::make_unique<TExtFileStream>(dest, fmCreate);
  } catch (const EExtFileStreamError& e) {
    return e.ErrorCode;
  }
  std::vector<char> buffer(bufferSize == 0 ? DefaultCopyBufferSize : bufferSize);
  TCopySide where;
  return CopyStreams(*in, *out, buffer, where);
}

// The source's last-write time and attributes are read before any byte is copied. All failures are
// raised as ECopyError with a message naming the file that failed.
void CopyFileWithTimestamp(const std::string& source, const std::string& dest, int attr, size_t bufferSize) {
  if (SameFile(source, dest)) return;
  if (dest.empty() || !FileExists(source, true))
    throw ECopyError::CreateResFmt(N_("File not found: \"%s\""), {source}, ERROR_FILE_NOT_FOUND);
  std::vector<char> buffer(bufferSize == 0 ? DefaultCopyBufferSize : bufferSize);
  const FILETIME time = GetFileLastWriteTime(source);
  // A negative attr means the source's attributes are used. If reading them fails as well, plain
  // archive is written. Otherwise only the low 16 bits are kept, so 0x10021 becomes 0x0021.
  if (attr < 0) attr = FileGetAttr(source, true);
  const uint32_t attributes = attr < 0 ? faArchive : static_cast<uint32_t>(attr) & 0xFFFF;

  std::unique_ptr<TExtFileStream> in, out;
  try {
    in = std::make_unique<TExtFileStream>(source, fmOpenRead | fmShareDenyNone);
  } catch (const EExtFileStreamError& e) {
    throw ECopyError::CreateResFmt(N_("Error opening \"%s\""), {source}, e.ErrorCode);
  }
  // An existing destination is first reset to archive without read-only. That sets the owner write
  // bit again, so fmCreate can truncate a read-only file.
  if (FileExists(dest, true))
    if (const int rc = FileSetAttr(dest, faArchive, true))
      throw ECopyError::CreateResFmt(N_("Error creating \"%s\""), {dest}, rc);
  try {
    out = std::make_unique<TExtFileStream>(dest, fmCreate);
  } catch (const EExtFileStreamError& e) {
    throw ECopyError::CreateResFmt(N_("Error creating \"%s\""), {dest}, e.ErrorCode);
  }
  TCopySide where;
  if (const int rc = CopyStreams(*in, *out, buffer, where)) {
    if (where == TCopySide::Read)
      throw ECopyError::CreateResFmt(N_("Error reading from \"%s\""), {source}, rc);
    throw ECopyError::CreateResFmt(N_("Error writing to \"%s\""), {dest}, rc);
  }
  // Both streams are released before the stamp is applied, so no write through them can follow it.
  // The attributes are set last, after the time.
  in.reset();
  out.reset();
  if (const int rc = SetFileLastWriteTime(dest, time, true))
    throw ECopyError::CreateResFmt(N_("Error setting timestamps of \"%s\""), {dest}, rc);
  if (const int rc = FileSetAttr(dest, attributes, true))
    throw ECopyError::CreateResFmt(N_("Error setting attributes of \"%s\""), {dest}, rc);
}

// Both entries must stat before anything changes. The mask 01777 keeps the sticky and permission
// bits, so mode 04755 is written as 0755. The default access list is copied only when both sides
// are directories. The final errno is converted with ErrnoToWinError.
int CopySecurity(const std::string& source, const std::string& dest) {
  struct stat src, dst;
  if (stat(source.c_str(), &src) != 0 || stat(dest.c_str(), &dst) != 0) return LastWinError();
  // Never hand out set-user or set-group id through a copy.
  if (chmod(dest.c_str(), src.st_mode & 01777) != 0) return LastWinError();
  int err = CopyAcl(source, dest, ACL_TYPE_ACCESS);
  if (err == 0 && S_ISDIR(src.st_mode) && S_ISDIR(dst.st_mode)) err = CopyAcl(source, dest, ACL_TYPE_DEFAULT);
  // A source file system without access lists has nothing more to carry.
  if (err != 0 && NotSupported(err) && acl_extended_file(source.c_str()) <= 0) err = 0;
  return ErrnoToWinError(err);
}

int CopyAlternateStreams(const std::string&, const std::string&) { return ERROR_CALL_NOT_IMPLEMENTED; }
