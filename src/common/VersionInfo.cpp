#include "common/VersionInfo.h"

#include "common/ElfVersionNote.h"
#include "common/LocaleFormats.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char BuiltInVersion[] = "0.0.0.0";
constexpr char Maker[] = "Arcavo Software";

void FillInfo(const TVersionValues& values, TFileVersionInfo& info) {
  auto get = [&values](const char* key) {
    const auto it = values.find(key);
    // A missing key gives an empty string, and trailing whitespace is trimmed.
    return it == values.end() ? std::string() : TrimRight(it->second);
  };
  info.Company = get("CompanyName");
  info.Description = get("FileDescription");
  info.Version = get("FileVersion");
  info.InternalName = get("InternalName");
  info.Copyright = get("LegalCopyright");
  info.Comments = get("Comments");
}

std::string DropLastComponent(const std::string& version) {
  const size_t dot = version.rfind('.');
  return dot == std::string::npos ? version : version.substr(0, dot);
}

}  // namespace

bool GetFileVersionFromBuffer(const void* Data, size_t Size, TFileVersionInfo& Info) {
  TVersionValues values;
  if (!ReadElfVersionNote(Data, Size, values)) return false;
  FillInfo(values, Info);
  return true;
}

bool GetFileVersion(const std::string& FileName, TFileVersionInfo& Info) {
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  // Only regular files are read; a folder or device gives false.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    TByteReader read = [fd](uint64_t offset, size_t size, void* dest) {
      auto* p = static_cast<char*>(dest);
      while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        // An interrupted read is retried. Zero bytes means the file ended early, and the read
        // fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
      }
      return true;
    };
    TVersionValues values;
    ok = ReadElfVersionNote(read, static_cast<uint64_t>(st.st_size), values);
    if (ok) FillInfo(values, Info);
  }
  // The descriptor is closed on every path once open succeeded.
  close(fd);
  return ok;
}

std::string VersionText(int Count) {
  std::string version = ProgramVersionInfo.Version;
  if (version.empty()) {
    TFileVersionInfo info;
    if (GetFileVersion(ExecutablePath(), info)) version = DropLastComponent(info.Version);
    if (version.empty()) version = BuiltInVersion;
  }
  const auto parts = SplitString(version, '.');
  if (Count < 1) Count = 1;
  for (size_t n = parts.size(); n > static_cast<size_t>(Count); --n) version = DropLastComponent(version);
  return TrUnits("Version") + " " + version;
}

std::string BitnessSuffix() { return Is64BitProcess() ? " - 64-bit" : " - 32-bit"; }

std::string CopyrightYearsText(int Year) {
  // The trailing space lets callers append the maker's name directly.
  return std::to_string(FirstCopyrightYear) + "-" + std::to_string(Year) + " ";
}

TProgramVersionTexts LoadProgramVersion(const std::string& BuiltInName) {
  return LoadProgramVersion(BuiltInName, ExecutablePath());
}

TProgramVersionTexts LoadProgramVersion(const std::string& BuiltInName, const std::string& ExeFile) {
  const time_t now = time(nullptr);
  struct tm tmv {};
  localtime_r(&now, &tmv);
  CopyrightYears = CopyrightYearsText(tmv.tm_year + 1900);

  TFileVersionInfo info;
  if (GetFileVersion(ExeFile, info)) {
    // A note without an internal name still supplies the version, and the built-in name fills the
    // gap.
    if (info.InternalName.empty()) info.InternalName = BuiltInName;
  } else {
    info.InternalName = BuiltInName;
    info.Version = BuiltInVersion;
    info.Copyright = "Copyright (c) " + CopyrightYears + Maker;
  }
  ProgramVersionInfo = info;

  TProgramVersionTexts texts;
  // VersionText reads ProgramVersionInfo, so it must come after the assignment above.
  const std::string version = " (" + VersionText(3) + ")";
  texts.NameWithVersion = info.InternalName + version;
  texts.VersionLabel = info.InternalName + BitnessSuffix() + version;
  struct stat st {};
  // ProgramDate stays empty when the file's time cannot be read.
  if (!ExeFile.empty() && stat(ExeFile.c_str(), &st) == 0) texts.ProgramDate = UnixDateText(st.st_mtime);
  return texts;
}
