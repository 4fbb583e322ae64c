/*
 * Keeps the restore window's settings in an ini file and carries them to and from the
 * TRestoreOptions of a run. The read functions start from the values already in the settings, so a
 * missing key keeps its default; reading also repairs out-of-range values and reduces the filter
 * to a form the filter accepts. ApplySettings and StoreOptions move the shared fields through one
 * list, SameValues. InitRestoreSettingsFile sets SettingsDir, which MainProgramIniName builds on.
 */
#include "restore/app/RestoreSettings.h"

#include "common/fs/FileUtils.h"
#include "common/Language.h"
#include "common/MainProgram.h"
#include "common/fs/PathUtils.h"
#include "common/ProcessValues.h"
#include "common/ProductHelpers.h"
#include "common/base/StrUtils.h"
#include "platform/Volumes.h"

#include <charconv>
#include <cmath>

namespace {
const char* const Cfg = RestoreConfigSection;
const std::string PerMille = "\xE2\x80\xB0";  // U+2030

// Sets the optional only when the key exists, so an absent window position stays unset and
// WriteOptional then writes no key for it.
void ReadOptional(const TMemIniFile& ini, const char* key, std::optional<int>& value, const char* section = Cfg) {
  if (ini.ValueExists(section, key)) value = ini.ReadInteger(section, key, value.value_or(0));
}

void WriteOptional(TMemIniFile& ini, const char* key, const std::optional<int>& value, const char* section = Cfg) {
  if (value) ini.WriteInteger(section, key, *value);
}

bool ParseInt(const std::string& text, int64_t& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must be a number: " 42 " reads 42, while "12px" fails.
  return ec == std::errc() && end == t.data() + t.size();
}
}  // namespace

bool SetupFileFilter(TTextFilter& filter, int filterMode, const std::string& text, std::string* storedText) {
  filter.Reset();
  // filterMode packs the mode into its low three bits and the regular-expression flag into
  // FilterModeRegular; any other mode value turns the filter off.
  filter.SetRegular(filterMode & FilterModeRegular);
  const int mode = filterMode & 0x07;
  filter.SetMode(mode == fmInclude || mode == fmExclude ? static_cast<TFilterMode>(mode) : fmOff);
  // An empty text and "*.*" both become the filter's match-all text.
  std::string value = text.empty() || text == "*.*" ? filter.MatchAll() : text;
  bool accepted = true;
  try {
    filter.SetFilter(value);
  } catch (const EFilterError&) {
    // A stored text the filter refuses is dropped; the match-all text stays.
    value = filter.MatchAll();
    filter.SetFilter(value);
    accepted = false;
  }
  // A mask list that lets everything through is no filter.
  if (!filter.Regular() && (value == "*" || filter.Filter() == "*" || filter.Filter() == "*.*"))
    filter.SetMode(fmOff);
  // storedText gets the text the filter was actually given, so a refused text is stored as the
  // match-all text; the return value reports the refusal.
  if (storedText) *storedText = value;
  return accepted;
}

void ReadRestoreSettings(const TMemIniFile& ini, TRestoreSettings& s) {
  ReadOptional(ini, "Top", s.Top);
  ReadOptional(ini, "Left", s.Left);
  ReadOptional(ini, "Height", s.Height);
  ReadOptional(ini, "Width", s.Width);
  ReadOptional(ini, "PixelsPerInch", s.PixelsPerInch);
  s.Split = ini.ReadString(Cfg, "Split", s.Split);
  s.Source = ini.ReadString(Cfg, "Source", s.Source);
  // An empty Target falls back to UserPath as the default.
  s.Target = ini.ReadString(Cfg, "Target", s.Target.empty() ? UserPath : s.Target);
  s.Mode = ini.ReadInteger(Cfg, "Mode", s.Mode);
  s.ReadProtected = ini.ReadBool(Cfg, "ReadProtected", s.ReadProtected);
  s.ArchiveBit = ini.ReadBool(Cfg, "ArchiveBit", s.ArchiveBit);
  // Unknown bits of a stored Unpack value are dropped.
  s.Unpack = ini.ReadInteger(Cfg, "Unpack", s.Unpack) & (upGz | upZip | upCreationTime);
  s.SubDirs = ini.ReadBool(Cfg, "SubDirs", s.SubDirs);
  s.EmptyDirs = ini.ReadBool(Cfg, "EmptyDirs", s.EmptyDirs);
  s.Timespan = ini.ReadInteger(Cfg, "Timespan", s.Timespan);
  s.IgnoreDst = ini.ReadBool(Cfg, "IgnoreDst", s.IgnoreDst);
  s.BakCopies = ini.ReadInteger(Cfg, "BakCopies", s.BakCopies);
  // An out-of-range copies mode is read as bmIgnore.
  if (s.BakCopies < bmIgnore || s.BakCopies > bmInclude) s.BakCopies = bmIgnore;
  s.BakSuffix = ini.ReadString(Cfg, "BakSuffix", s.BakSuffix);
  s.BakDate = ini.ReadInteger(Cfg, "BakDate", s.BakDate);
  s.RestoreDate = ini.ReadInteger(Cfg, "RestoreDate", s.RestoreDate);
  s.SubDirMask = ini.ReadString(Cfg, "SubDirMask", s.SubDirMask);
  s.DriveID = ini.ReadString(Cfg, "DriveID", s.DriveID);
  s.ZipDir = ini.ReadBool(Cfg, "ZipDir", s.ZipDir);
  s.LastZipArchive = ini.ReadString(Cfg, "LastZipArchive", s.LastZipArchive);

  const int filterMode = ini.ReadInteger(Cfg, "FilterMode", s.FilterMode);
  TTextFilter filter(true, true);
  SetupFileFilter(filter, filterMode, ini.ReadString(Cfg, "Filter", s.Filter), &s.Filter);
  // Rebuilt from the filter, so a refused or match-all filter is kept as off.
  s.FilterMode = filter.Mode() | (filter.Regular() ? FilterModeRegular : 0);

  // The folder dialog keeps its size in its own section, under the same Width and Height keys.
  ReadOptional(ini, "Width", s.DirDialogWidth, DirDialogSection);
  ReadOptional(ini, "Height", s.DirDialogHeight, DirDialogSection);
  ReadHistory(ini, SourceHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.SourceHistory);
  ReadHistory(ini, ZipArchiveHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.ZipArchiveHistory);
  ReadHistory(ini, DestinationHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.DestinationHistory);
}

void WriteRestoreSettings(TMemIniFile& ini, const TRestoreSettings& s) {
  WriteOptional(ini, "Top", s.Top);
  WriteOptional(ini, "Left", s.Left);
  WriteOptional(ini, "Height", s.Height);
  WriteOptional(ini, "Width", s.Width);
  WriteOptional(ini, "PixelsPerInch", s.PixelsPerInch);
  ini.WriteString(Cfg, "Split", s.Split);
  ini.WriteString(Cfg, "Source", s.Source);
  ini.WriteString(Cfg, "Target", s.Target);
  ini.WriteInteger(Cfg, "Mode", s.Mode);
  ini.WriteBool(Cfg, "ReadProtected", s.ReadProtected);
  ini.WriteBool(Cfg, "ArchiveBit", s.ArchiveBit);
  ini.WriteInteger(Cfg, "Unpack", s.Unpack);
  ini.WriteBool(Cfg, "SubDirs", s.SubDirs);
  ini.WriteBool(Cfg, "EmptyDirs", s.EmptyDirs);
  ini.WriteInteger(Cfg, "Timespan", s.Timespan);
  ini.WriteBool(Cfg, "IgnoreDst", s.IgnoreDst);
  ini.WriteInteger(Cfg, "BakCopies", s.BakCopies);
  ini.WriteString(Cfg, "BakSuffix", s.BakSuffix);
  ini.WriteInteger(Cfg, "BakDate", s.BakDate);
  ini.WriteInteger(Cfg, "RestoreDate", s.RestoreDate);
  ini.WriteString(Cfg, "SubDirMask", s.SubDirMask);
  ini.WriteString(Cfg, "DriveID", s.DriveID);
  ini.WriteInteger(Cfg, "FilterMode", s.FilterMode);
  ini.WriteString(Cfg, "Filter", s.Filter);
  ini.WriteBool(Cfg, "ZipDir", s.ZipDir);
  ini.WriteString(Cfg, "LastZipArchive", s.LastZipArchive);

  WriteOptional(ini, "Width", s.DirDialogWidth, DirDialogSection);
  WriteOptional(ini, "Height", s.DirDialogHeight, DirDialogSection);
  WriteHistory(ini, SourceHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.SourceHistory, true);
  WriteHistory(ini, ZipArchiveHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.ZipArchiveHistory,
               true);
  WriteHistory(ini, DestinationHistorySection, HistoryPrefix, false, DefaultHistoryLength, s.DestinationHistory,
               true);
}

TRestoreSettings LoadRestoreSettings(const std::string& iniName) {
  TRestoreSettings s;
  auto ini = TUnicodeIniFile::CreateForRead(iniName);
  ReadRestoreSettings(*ini, s);
  return s;
}

void SaveRestoreSettings(const std::string& iniName, const TRestoreSettings& s) {
  auto ini = TUnicodeIniFile::CreateForWrite(iniName);
  WriteRestoreSettings(*ini, s);
  const std::string& name = ProgramVersionInfo.InternalName;
  const std::string& version = ProgramVersionInfo.Version;
  // Empty version info falls back to the built-in name and version.
  ini->WriteProgramInfo("Program", name.empty() ? RestoreBuiltInName : name);
  ini->WriteProgramInfo("Version", version.empty() ? RestoreBuiltInVersion : version);
  ini->Save();
}

namespace {
// The values settings and options hold alike: Pass(settings field, options
// field) for each, in both directions.
template <class S, class O, class P>
void SameValues(S& s, O& o, P Pass) {
  // Pass is called as Pass(settings field, options field). ApplySettings' lambda copies from the
  // first to the second, and StoreOptions' lambda copies from the second to the first, so a field
  // added here moves both ways.
  Pass(s.Source, o.Source);
  Pass(s.LastZipArchive, o.ZipArchive);
  Pass(s.Timespan, o.DeltaTime);
  Pass(s.IgnoreDst, o.DstIgnore);
  Pass(s.ReadProtected, o.ReadProtected);
  Pass(s.ArchiveBit, o.ArchiveBit);
  Pass(s.SubDirs, o.SubDirs);
  Pass(s.EmptyDirs, o.EmptyDirs);
  Pass(s.BakCopies, o.BakMode);
  Pass(s.BakSuffix, o.BakSuffix);
  Pass(s.BakDate, o.BakDate);
  Pass(s.RestoreDate, o.RestoreDate);
  Pass(s.SubDirMask, o.SubDirMask);
  Pass(s.DriveID, o.DriveID);
  Pass(s.Filter, o.FilterText);
}
}  // namespace

void ApplySettings(const TRestoreSettings& s, TRestoreOptions& o) {
  // Only 1 and 2 are taken as they are; any other stored mode starts in selected files.
  o.Mode = s.Mode == rmWholeDirectory || s.Mode == rmSchedule ? static_cast<TRestoreMode>(s.Mode) : rmSelectedFiles;
  SameValues(s, o, [](const auto& from, auto& to) { to = from; });
  // Made absolute once here: the run and the scans take it as it is.
  o.Target = OptionPath(s.Target);
  o.SetUnpack(s.Unpack);
  // Decoded as in SetupFileFilter: the low three bits give the mode, and FilterModeRegular marks
  // regular expressions.
  const int mode = s.FilterMode & 0x07;
  o.FilterMode = mode == fmInclude || mode == fmExclude ? static_cast<TFilterMode>(mode) : fmOff;
  o.FilterRegular = s.FilterMode & FilterModeRegular;
}

void StoreOptions(const TRestoreOptions& o, TRestoreSettings& s) {
  switch (o.Mode) {
    case rmSelectedFiles:
    case rmWholeDirectory:
    case rmSchedule:
      s.Mode = o.Mode;
      break;
    // The zip modes leave the stored window mode as it was and record only which zip choice was
    // made.
    case rmZipSingle:
      s.ZipDir = false;
      break;
    case rmZipPerDirectory:
      s.ZipDir = true;
      break;
  }
  SameValues(s, o, [](auto& to, const auto& from) { to = from; });
  s.Target = o.Target;
  s.Unpack = o.Unpack();
  s.FilterMode = o.FilterMode | (o.FilterRegular ? FilterModeRegular : 0);
}

std::string SplitText(int listWidth, int panelWidth) {
  if (panelWidth <= 0) return "";
  // The list's share of the panel in thousandths: 600 of 800 pixels gives "750‰". A panel width of
  // zero or less gives no text.
  const long perMille = std::lround(static_cast<double>(listWidth) * 1000.0 / panelWidth);
  return std::to_string(perMille) + PerMille;
}

int SplitWidth(const std::string& value, int panelWidth) {
  // Four fifths of the panel, rounded, so 800 for a panel of 1000.
  const int fallback = static_cast<int>(std::lround(panelWidth * 0.8));
  // With no stored value, the width starts as 800 pixels and still has to pass the range check.
  int64_t width = 800;
  if (!value.empty()) {
    const size_t mark = value.find(PerMille);
    int64_t number;
    // A value with the per-mille sign is a share of the panel, and a bare number is a width in
    // pixels; text that is not a whole number gives the fallback.
    if (!ParseInt(mark == std::string::npos ? value : value.substr(0, mark), number)) return fallback;
    if (mark != std::string::npos)
      width = static_cast<int64_t>(std::llround(static_cast<double>(number) * panelWidth / 1000.0));
    else
      width = number;
  }
  // Half of the panel is the least, four fifths the most the list may take.
  if (width * 2 < panelWidth || width * 5 > static_cast<int64_t>(panelWidth) * 4) return fallback;
  // For example, a panel of 1000 accepts 500 to 800, while "450‰" gives 450 and so the fallback
  // 800.
  return static_cast<int>(width);
}

std::string RestoreSettingsFolder(const std::string& programDir, const std::string& appPath,
                                  bool programOnRemovable) {
  // A program on removable media, or one without an application path, keeps its settings in its
  // own folder.
  if (appPath.empty() || programOnRemovable) return programDir;
  return GetSettingsFolder(appPath);
}

std::string InitRestoreSettingsFile() {
  const bool removable = !ProgramDir.empty() && IsRemovablePath(ProgramDir);
  std::string dir = WithTrailingDelimiter(RestoreSettingsFolder(ProgramDir, AppPath, removable));
  // When the folder cannot be created, the settings go to AppPath instead.
  if (dir.empty() || !ForceDirectories(dir)) dir = AppPath;
  SettingsDir = dir;
  const std::string iniName = SettingsDir + ProgramName + ".ini";
  MigrateSettingsFile(iniName);
  return iniName;
}

std::string MainProgramIniName() { return SettingsDir + MainProgramFileName + ".ini"; }

TMainProgramSettings ReadMainProgramSettings(const std::string& iniName) {
  TMainProgramSettings m;
  auto ini = TUnicodeIniFile::CreateForRead(iniName);
  const int64_t size = ini->ReadInt64("Config", "BufferSize", m.BufferSize);
  // The reader allocates this much; a damaged value must not ask for more.
  if (size > 0 && size <= 256 * 1024 * 1024) m.BufferSize = size;
  m.Printer = ReadPrinterSettings(*ini, "Printer");
  return m;
}
