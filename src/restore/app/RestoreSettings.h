#pragma once
// Settings of the restore program: section [Config] of its INI file, the
// three history lists, and what it reads from the main program's INI file.
#include "restore/RestoreOptions.h"
#include "common/base/IniFileUtils.h"
#include "common/PrinterSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* RestoreConfigSection = "Config";
inline constexpr const char* SourceHistorySection = "Source";
inline constexpr const char* ZipArchiveHistorySection = "ZipArchives";
inline constexpr const char* DestinationHistorySection = "Destination";
inline constexpr const char* HistoryPrefix = "History";
// Sections other parts of the window keep in the same file.
inline constexpr const char* FileFilterSection = "FileFilter";
inline constexpr const char* DirDialogSection = "DirDialog";

// Built-in program information written to [Unicode] when the executable
// carries no version note.
inline constexpr const char* RestoreBuiltInName = "AvRestore";
inline constexpr const char* RestoreBuiltInVersion = " - Vers. 5.10";

struct TRestoreSettings {
  // Window geometry; absent values mean the window's designed ones.
  std::optional<int> Top, Left, Height, Width, PixelsPerInch;
  std::string Split;  // list width of the zip page, see SplitWidth
  // [DirDialog]: the size of the destination's directory dialog.
  std::optional<int> DirDialogWidth, DirDialogHeight;

  std::string Source;
  std::string Target;  // defaults to UserPath when read with no value
  int Mode = rmWholeDirectory;  // 0 selected files, 1 whole directory, 2 schedule
  bool ReadProtected = true;
  bool ArchiveBit = false;
  int Unpack = 0;  // upGz | upZip | upCreationTime
  bool SubDirs = true;
  bool EmptyDirs = false;
  int Timespan = DefaultDeltaTime;  // DeltaTime
  bool IgnoreDst = false;           // DstIgnore
  int BakCopies = bmIgnore;         // BakMode
  std::string BakSuffix = DefaultBakSuffix;
  int BakDate = TodayDayNumber();
  int RestoreDate = TodayDayNumber();
  std::string SubDirMask = DefaultSubDirMask;
  std::string DriveID;
  int FilterMode = 0;          // TFilterMode in bits 0-2, FilterModeRegular
  std::string Filter = "*";    // the filter's match-all text by default
  bool ZipDir = false;         // "Zip archives per directory"
  std::string LastZipArchive;

  std::vector<std::string> SourceHistory;
  std::vector<std::string> ZipArchiveHistory;
  std::vector<std::string> DestinationHistory;
};

// Reads [Config], [DirDialog] and the history lists. Values that are
// missing keep the defaults above (Target: UserPath). The filter is normalised: an empty
// text or "*.*" becomes the match-all text, a text the filter refuses is
// dropped for the match-all text, and a mask filter of "*" is switched off.
// A security-copy mode other than 0-2 reads as 0.
void ReadRestoreSettings(const TMemIniFile& ini, TRestoreSettings& settings);
// Writes [Config], [DirDialog] and the history lists (each history section
// erased first).
void WriteRestoreSettings(TMemIniFile& ini, const TRestoreSettings& settings);

// Loads the settings from iniName (a missing file gives the defaults).
TRestoreSettings LoadRestoreSettings(const std::string& iniName);
// Writes the settings and the program information ("Program", "Version")
// into iniName, keeping the file's other sections. Throws EIniWriteError.
void SaveRestoreSettings(const std::string& iniName, const TRestoreSettings& settings);

// Settings <-> the options of a run. Fields the settings do not hold (the
// overwrite policy, selected names, zip-page mode, buffer size) are left
// alone by ApplySettings; StoreOptions keeps them out of the settings.
void ApplySettings(const TRestoreSettings& settings, TRestoreOptions& options);
void StoreOptions(const TRestoreOptions& options, TRestoreSettings& settings);

// Puts the stored filter mode and text into filter by the rules of
// ReadRestoreSettings; false when the text was refused (the filter then
// matches everything). storedText, when given, gets the text to keep.
bool SetupFileFilter(TTextFilter& filter, int filterMode, const std::string& text,
                     std::string* storedText = nullptr);

// The zip page's file-list width. SplitText gives the stored form
// ("600‰": per mille of the panel width); SplitWidth reads any stored form
// (empty: 800 pixels; with "‰": per mille; otherwise pixels) and falls back
// to 800 per mille when the result is not a number or lies below half or
// above four fifths of panelWidth.
std::string SplitText(int listWidth, int panelWidth);
int SplitWidth(const std::string& value, int panelWidth);

// Settings folder of the restore program: programDir when appPath is empty
// or the program lies on removable (USB) storage, otherwise the product's
// settings folder (GetSettingsFolder(appPath)).
std::string RestoreSettingsFolder(const std::string& programDir, const std::string& appPath,
                                  bool programOnRemovable);
// Sets SettingsDir by that rule for the running program (created with its
// parents; AppPath when that fails), carries an older settings file over
// (MigrateSettingsFile) and returns the INI file name: SettingsDir +
// ProgramName + ".ini".
std::string InitRestoreSettingsFile();

// What the restore program reads from the main program's INI file.
struct TMainProgramSettings {
  int64_t BufferSize = DefaultZipBufferSize;  // [Config] "BufferSize"
  TPrinterSettings Printer;                   // [Printer]
};
// SettingsDir + the main program's file name + ".ini".
std::string MainProgramIniName();
// A missing file gives the defaults; a buffer size that is not positive, or
// above 256 MiB, gives the default.
TMainProgramSettings ReadMainProgramSettings(const std::string& iniName);
