/*
 * Locates the product's folders and main program, carries tool settings over from older product
 * folders, and derives the log file of a task file. GetProductFolders and FindMainProgram fill
 * process-wide values. GetLogFolder reads MainProgramLogDir and SettingsDir, so these count only
 * once they are set, and TaskLogFileName falls back on GetLogFolder. AppDataFolder answers with
 * ProgramDir whenever the application-data folder is unknown or cannot be created.
 */
#include "common/ProductHelpers.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileUtils.h"
#include "common/base/IniFileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/ProcessValues.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <filesystem>

std::string MainProgramLogDir;

namespace {

constexpr const char* ProductKey = "Software\\Arcavo6";
constexpr const char* ProductFolder = "Arcavo6/";
constexpr const char* OldProductFolder = "Arcavo5/";
constexpr size_t MigrationBufferSize = 256 * 1024;

std::string FolderWithDelimiter(const std::string& folder) {
  // Keeps an unknown folder as an empty string, so callers can still test it with empty().
  return folder.empty() ? folder : WithTrailingDelimiter(folder);
}

// An executable regular file: a folder of the same name does not count.
bool IsProgramFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // A status error, such as a missing path or no access, counts as not a program.
  if (ec || !fs::is_regular_file(st)) return false;
  // Any one of the three execute bits is enough; whether the current user may run the file is not
  // checked.
  return (st.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
         fs::perms::none;
}

// Copies an older settings file into place; true when it was tried.
bool CopyOldSettings(const std::string& from, const std::string& to) {
  // An existing target is never overwritten. False in both cases lets the caller go on to another
  // source.
  if (FileExists(to) || !FileExists(from)) return false;
  try {
    CopyFileWithTimestamp(from, to, -1, MigrationBufferSize);
  } catch (const ECopyError&) {
    // The tool then starts with default settings.
  }
  // True even after a failed copy, so the caller stops looking for other sources.
  return true;
}

}  // namespace

std::string AppDataFolder(const std::string& Sub, bool Create) {
  const std::string base = SpecialFolder(TSpecialFolder::AppData);
  // Without an application-data folder the program folder serves instead.
  if (base.empty()) return ProgramDir;
  const std::string folder = WithTrailingDelimiter(base) + Sub;
  // A failed creation also falls back to the program folder, so the result is always a usable path
  // string.
  if (Create && !ForceDirectories(folder)) return ProgramDir;
  return folder;
}

void GetProductFolders() {
  // Create is false, so the folder is only named here, not made.
  AppPath = AppDataFolder(ProductFolder, false);
  UserPath = FolderWithDelimiter(SpecialFolder(TSpecialFolder::Documents));
  ProgPath = FolderWithDelimiter(SpecialFolder(TSpecialFolder::ProgramFiles));
  // JobDir stays empty when the documents folder is unknown.
  JobDir = UserPath.empty() ? std::string() : UserPath + "Arcavo/";
}

std::string FindMainProgram() {
  // The current directory is tried first, then the program folder, then the registry value.
  std::string path = std::string("./") + MainProgramFileName;
  if (!IsProgramFile(path)) {
    path = ProgramDir.empty() ? std::string() : WithTrailingDelimiter(ProgramDir) + MainProgramFileName;
    if (path.empty() || !IsProgramFile(path)) path = RegistryReadString(TRegRoot::LocalMachine, ProductKey, "Program");
  }
  // The registry path is checked like the others, so a stale entry gives an empty result.
  MainProgramPath = !path.empty() && IsProgramFile(path) ? path : std::string();
  return MainProgramPath;
}

bool MigrateSettingsFile(const std::string& IniName) {
  const std::string name = ExtractFileName(IniName);
  const std::string current = AppDataFolder(ProductFolder, false) + name;
  // The tool already uses the product folder's file, so there is nothing to carry over.
  if (SameFileName(current, IniName)) return true;
  if (CopyOldSettings(current, IniName)) return true;
  // Reached only when the current product folder had nothing to copy or the target exists; the
  // result of this older copy is not reported.
  CopyOldSettings(AppDataFolder(OldProductFolder, false) + name, IniName);
  return false;
}

std::string GetLogFolder() {
  // The main program's log folder wins, then the tool's settings folder, then application data.
  if (!MainProgramLogDir.empty()) return WithTrailingDelimiter(MainProgramLogDir);
  if (!SettingsDir.empty()) return WithTrailingDelimiter(SettingsDir);
  return FolderWithDelimiter(AppDataFolder("", false));
}

std::string TaskLogFileName(const std::string& TaskFile, const std::string& GroupLogDir) {
  // No task file, or none on disk, gives an empty name.
  if (TaskFile.empty() || !FileExists(TaskFile)) return {};
  const auto task = TUnicodeIniFile::CreateForRead(TaskFile);
  std::string logName = task->ReadString("Global", "LogName", "");
  std::string name;
  if (logName.empty()) {
    // Without a LogName the main program's file name with ".log" is used.
    name = ChangeFileExt(MainProgramFileName, ".log");
  } else {
    // "%taskname%" becomes the task file's name without folder or extension; e.g. "/x/Daily.buj"
    // gives "Daily".
    logName = ReplaceText(logName, "%taskname%", RemoveExtension(ExtractFileName(TaskFile)));
    std::string dest = task->ReadString("Global", "Destination", "");
    if (StartsText("%dest%", logName)) {
      std::string label;
      if (ResolveVolumePath(dest, label) == vrNotFound) {
        // The destination's volume is not mounted (or no destination is
        // set): where the log lies is unknown, so the prefix stays.
        name = logName;
      } else {
        // The backup counter defaults to 1 when the task does not set it.
        const int counter = task->ReadInteger("Global", "BackupCount", 1);
        const std::string volume = task->ReadString("Dir000", "Volume", "");
        name = ExpandDestPlaceholders(logName, ExpandVolumePlaceholders(dest, volume, counter));
      }
    } else {
      name = ExpandDestPlaceholders(logName, dest);
    }
  }
  // Absolute names, and names still holding "%dest%", are returned without a folder.
  if (IsAbsolutePath(name) || StartsText("%dest%", name)) return name;
  // A group log folder is used only when it exists on disk.
  if (!GroupLogDir.empty() && DirectoryExists(GroupLogDir)) return JoinPath(GroupLogDir, name);
  return JoinPath(GetLogFolder(), name);
}

std::string OrdinalText(int N) {
  switch (N) {
    case 0: return TrUnits("no ");
    case 1: return TrUnits("1st ");
    case 2: return TrUnits("2nd ");
    case 3: return TrUnits("3rd ");
    // Every other N, negatives included, goes through the translated "%dth " pattern; e.g. 4 gives
    // "4th ".
    default: return SafeFormat(TrUnits("%dth "), {N});
  }
}
