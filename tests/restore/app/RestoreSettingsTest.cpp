/*
 * Tests the restore program's settings. It covers defaults from an empty ini, a save-and-load
 * round trip through a UTF-16LE file, keeping other sections while histories shrink, normalising
 * the stored filter and out-of-range values. It also covers the split-width rule, converting
 * settings to restore options and back, choosing the settings folder and reading the main
 * program's settings.
 */
#include "restore/app/RestoreSettings.h"

#include "restore/app/RestoreCommandLine.h"
#include "restore/engine/RestoreLog.h"

#include "common/fs/FileUtils.h"
#include "common/ProcessValues.h"
#include "common/base/TextCodec.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// The ini is built from text alone, with an empty file name, so nothing is read from disk.
TMemIniFile FromText(const std::string& text) {
  TMemIniFile ini("");
  ini.LoadFromText(text);
  return ini;
}

TRestoreSettings Read(const std::string& text) {
  TRestoreSettings s;
  ReadRestoreSettings(FromText(text), s);
  return s;
}
}  // namespace

TEST(RestoreSettings, MissingKeysGiveTheDefaults) {
  // The Target default is expected to equal UserPath, so UserPath is set before reading.
  UserPath = "/home/u/Documents/";
  const TRestoreSettings s = Read("");
  EXPECT_FALSE(s.Top || s.Left || s.Height || s.Width || s.PixelsPerInch || s.DirDialogWidth || s.DirDialogHeight);
  EXPECT_EQ(s.Split, "");
  EXPECT_EQ(s.Source, "");
  EXPECT_EQ(s.Target, "/home/u/Documents/");
  EXPECT_EQ(s.Mode, 1);
  EXPECT_TRUE(s.ReadProtected);
  EXPECT_FALSE(s.ArchiveBit);
  EXPECT_EQ(s.Unpack, 0);
  EXPECT_TRUE(s.SubDirs);
  EXPECT_FALSE(s.EmptyDirs);
  EXPECT_EQ(s.Timespan, 2);
  EXPECT_FALSE(s.IgnoreDst);
  EXPECT_EQ(s.BakCopies, 0);
  EXPECT_EQ(s.BakSuffix, "bak-#");
  // Missing dates fall back to today's day number.
  EXPECT_EQ(s.BakDate, TodayDayNumber());
  EXPECT_EQ(s.RestoreDate, TodayDayNumber());
  EXPECT_EQ(s.SubDirMask, "*.*");
  EXPECT_EQ(s.DriveID, "");
  EXPECT_EQ(s.FilterMode, 0);
  EXPECT_EQ(s.Filter, "*");
  EXPECT_FALSE(s.ZipDir);
  EXPECT_EQ(s.LastZipArchive, "");
  EXPECT_TRUE(s.SourceHistory.empty() && s.ZipArchiveHistory.empty() && s.DestinationHistory.empty());
}

TEST(RestoreSettings, SaveAndLoadKeepEveryValue) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvRestore.ini";
  TRestoreSettings s;
  s.Top = -20;  // a window on a monitor left of the primary one
  s.Left = 1930;
  s.Height = 600;
  s.Width = 1000;
  s.PixelsPerInch = 144;
  // The split is stored as thousandths of the panel width, so 600 pixels of 1000 give 600.
  s.Split = SplitText(600, 1000);
  s.DirDialogWidth = 640;
  s.DirDialogHeight = 480;
  s.Source = "/mnt/backup/Tägliche Sicherung";
  // Characters with meaning in an ini line ('=', ';' and brackets) and non-ASCII text must survive
  // the round trip.
  s.Target = "/home/u/zurück = hier; [x]";
  s.Mode = 2;
  s.ReadProtected = false;
  s.ArchiveBit = true;
  s.Unpack = upGz | upCreationTime;
  s.SubDirs = false;
  s.EmptyDirs = true;
  s.Timespan = 7200;
  s.IgnoreDst = true;
  s.BakCopies = 2;
  s.BakSuffix = "old-%d-#";
  s.BakDate = DayNumberFromDate(2024, 5, 1);
  s.RestoreDate = DayNumberFromDate(1999, 12, 31);
  s.SubDirMask = "BD*";
  s.DriveID = "DrvE";
  s.FilterMode = fmExclude | FilterModeRegular;
  s.Filter = "\\.(tmp|bak)$";
  s.ZipDir = true;
  s.LastZipArchive = "/mnt/backup/*.zip";
  s.SourceHistory = {"/a", "/b \"quoted\""};
  s.ZipArchiveHistory = {"/z/x.zip"};
  s.DestinationHistory = {"/d1", "/d2", "/d3"};
  SaveRestoreSettings(ini, s);

  const TRestoreSettings r = LoadRestoreSettings(ini);
  EXPECT_EQ(r.Top, -20);
  EXPECT_EQ(r.Left, 1930);
  EXPECT_EQ(r.Height, 600);
  EXPECT_EQ(r.Width, 1000);
  EXPECT_EQ(r.PixelsPerInch, 144);
  EXPECT_EQ(r.Split, "600\xE2\x80\xB0");
  EXPECT_EQ(r.DirDialogWidth, 640);
  EXPECT_EQ(r.DirDialogHeight, 480);
  EXPECT_EQ(r.Source, s.Source);
  EXPECT_EQ(r.Target, s.Target);
  EXPECT_EQ(r.Mode, 2);
  EXPECT_FALSE(r.ReadProtected);
  EXPECT_TRUE(r.ArchiveBit);
  // upGz | upCreationTime reads back as the integer 5.
  EXPECT_EQ(r.Unpack, 5);
  EXPECT_FALSE(r.SubDirs);
  EXPECT_TRUE(r.EmptyDirs);
  EXPECT_EQ(r.Timespan, 7200);
  EXPECT_TRUE(r.IgnoreDst);
  EXPECT_EQ(r.BakCopies, 2);
  EXPECT_EQ(r.BakSuffix, "old-%d-#");
  EXPECT_EQ(r.BakDate, s.BakDate);
  EXPECT_EQ(r.RestoreDate, s.RestoreDate);
  EXPECT_EQ(r.SubDirMask, "BD*");
  EXPECT_EQ(r.DriveID, "DrvE");
  EXPECT_EQ(r.FilterMode, fmExclude | FilterModeRegular);
  EXPECT_EQ(r.Filter, s.Filter);
  EXPECT_TRUE(r.ZipDir);
  EXPECT_EQ(r.LastZipArchive, s.LastZipArchive);
  EXPECT_EQ(r.SourceHistory, s.SourceHistory);
  EXPECT_EQ(r.ZipArchiveHistory, s.ZipArchiveHistory);
  EXPECT_EQ(r.DestinationHistory, s.DestinationHistory);

  // The file is the tools' format: UTF-16LE with the program information,
  // and the keys carry the stored forms (Unpack=5, dates as day numbers).
  TTextEncoding enc;
  // The saved file starts with a byte order mark, which DecodeTextWithBom uses to pick the
  // encoding.
  const std::string text = DecodeTextWithBom(ReadFileBytes(ini), enc);
  EXPECT_EQ(enc, TTextEncoding::Utf16LE);
  EXPECT_NE(text.find("Unpack=5\r\n"), std::string::npos);
  EXPECT_NE(text.find("BakDate=45413\r\n"), std::string::npos);
  // Histories are written as numbered keys, starting at History0, each in its own section.
  EXPECT_NE(text.find("[Destination]\r\nHistory0=/d1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[DirDialog]\r\nWidth=640\r\nHeight=480\r\n"), std::string::npos);
  EXPECT_NE(text.find("Program="), std::string::npos);
  EXPECT_NE(text.find("Version="), std::string::npos);
}

TEST(RestoreSettings, SavingKeepsOtherSectionsAndShrinksHistories) {
  ScopedTempDir dir;
  const std::string ini = dir / "AvRestore.ini";
  TRestoreSettings s;
  s.SourceHistory = {"/1", "/2", "/3"};
  SaveRestoreSettings(ini, s);
  {
    // A separate ini object writes a key into another section between the two saves.
    auto f = TUnicodeIniFile::CreateForWrite(ini);
    f->WriteString(FileFilterSection, "History0", "*.doc");
    f->Save();
  }
  s.SourceHistory = {"/1"};
  SaveRestoreSettings(ini, s);
  // History1 and History2 from the first save do not come back, so saving removes stale entries.
  EXPECT_EQ(LoadRestoreSettings(ini).SourceHistory, std::vector<std::string>{"/1"});
  auto f = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(f->ReadString(FileFilterSection, "History0", ""), "*.doc");
}

TEST(RestoreSettings, SaveFailureRaises) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "file", "x");
  // The folder cannot be created below a regular file, so saving raises EIniWriteError.
  EXPECT_THROW(SaveRestoreSettings(dir / "file/AvRestore.ini", TRestoreSettings()), EIniWriteError);
}

TEST(RestoreSettings, StoredFilterIsNormalised) {
  struct Case {
    const char* mode;
    const char* filter;
    int expectedMode;
    const char* expectedFilter;
  };
  // Mode and filter arrive as raw ini text. A plain mask that matches everything switches the
  // filter off, while a regular expression that is empty or refused becomes its match-all text and
  // keeps its mode.
  const Case cases[] = {
      {"1", "", 0, "*"},              // empty: match-all, and a mask "*" is off
      {"1", "*.*", 0, "*"},
      {"2", "*.tmp|*.bak", 2, "*.tmp|*.bak"},
      {"9", "", 9, "."},              // regular expression: its match-all text
      {"9", "([", 9, "."},            // refused expression: match-all stays
      {"1", "*", 0, "*"},
      {"8", "^a", 8, "^a"},           // off, but kept as a regular expression
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.filter);
    const TRestoreSettings s =
        Read(std::string("[Config]\r\nFilterMode=") + c.mode + "\r\nFilter=" + c.filter + "\r\n");
    EXPECT_EQ(s.FilterMode, c.expectedMode);
    EXPECT_EQ(s.Filter, c.expectedFilter);
  }
}

TEST(RestoreSettings, OddValues) {
  // Each key lies outside what the dialog offers. Mode 9 is kept as read and is only mapped when
  // shown.
  const TRestoreSettings s = Read(
      "[Config]\r\nBakCopies=7\r\nUnpack=255\r\nTimespan=-5\r\nMode=9\r\nTarget=\r\nBakDate=abc\r\n");
  EXPECT_EQ(s.BakCopies, 0);  // no such radio button: Ignore
  EXPECT_EQ(s.Unpack, 7);     // only the three known bits
  EXPECT_EQ(s.Timespan, -5);  // used as read
  EXPECT_EQ(s.Target, "");    // a stored empty destination stays empty
  EXPECT_EQ(s.BakDate, TodayDayNumber());
  EXPECT_EQ(ShownRestoreMode(s.Mode, ""), 0);  // unknown modes show "selected files"
}

TEST(RestoreSettings, SplitWidth) {
  struct Case {
    const char* value;
    int panel;
    int width;
  };
  // A value with the unit suffix is thousandths of the panel and a bare number is pixels. A value
  // outside half to four fifths of the panel, or an unreadable one, falls back to 800, which is
  // then capped at four fifths. So on a 900-pixel panel, 800 becomes 720, and 600 thousandths of
  // 1200 give 720.
  const Case cases[] = {
      {"600\xE2\x80\xB0", 1000, 600},
      {" 700 \xE2\x80\xB0", 1000, 700},
      {"300\xE2\x80\xB0", 1000, 800},  // below half
      {"810\xE2\x80\xB0", 1000, 800},  // above four fifths
      {"500\xE2\x80\xB0", 1000, 500},  // the limits themselves are kept
      {"", 1000, 800},                // empty: 800 pixels
      {"", 900, 720},                 // ... which is too wide here
      {"650", 1000, 650},             // pixels
      {"wide", 1000, 800},
      {"600\xE2\x80\xB0", 1200, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SplitWidth(c.value, c.panel), c.width);
  }
  // SplitText is the inverse: 720 of 1200 is stored as 600 thousandths.
  EXPECT_EQ(SplitText(720, 1200), "600\xE2\x80\xB0");
}

TEST(RestoreSettings, OptionsRoundTrip) {
  TRestoreSettings s;
  s.Mode = 2;
  s.Unpack = upZip;
  s.FilterMode = fmInclude | FilterModeRegular;
  s.Filter = "^a";
  s.Timespan = 10;
  s.BakCopies = 1;
  // A relative target with a doubled slash is made absolute below the current folder, and the
  // extra slashes are dropped.
  s.Target = "restored//";
  TRestoreOptions o;
  ApplySettings(s, o);
  // A relative destination is taken below the current folder.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(o.Target, std::string(cwd) + "/restored");
  // Mode 2 maps to rmSchedule and BakCopies 1 maps to bmExclude. The regular flag is split off
  // FilterMode into FilterRegular.
  EXPECT_EQ(o.Mode, rmSchedule);
  EXPECT_TRUE(o.UnpackZip);
  EXPECT_FALSE(o.UnpackGz || o.CreationTime);
  EXPECT_EQ(o.FilterMode, fmInclude);
  EXPECT_TRUE(o.FilterRegular);
  EXPECT_EQ(o.DeltaTime, 10);
  EXPECT_EQ(o.BakMode, bmExclude);
  TRestoreSettings back;
  // StoreOptions merges the regular flag back into FilterMode.
  StoreOptions(o, back);
  EXPECT_EQ(back.Mode, 2);
  EXPECT_EQ(back.Unpack, upZip);
  EXPECT_EQ(back.FilterMode, fmInclude | FilterModeRegular);
  EXPECT_EQ(back.Filter, "^a");

  o.Mode = rmZipPerDirectory;  // the zip page keeps the directory page's mode
  // back still holds Mode 2 from the previous call, and ZipDir records the per-directory choice.
  StoreOptions(o, back);
  EXPECT_EQ(back.Mode, 2);
  EXPECT_TRUE(back.ZipDir);
}

TEST(RestoreSettings, SettingsFolderRule) {
  // The registry store has no "IniPath" in the sandbox: the product folder.
  EXPECT_EQ(RestoreSettingsFolder("/media/usb/AvRestore/", "/home/u/.config/Arcavo6/", false),
            "/home/u/.config/Arcavo6/");
  EXPECT_EQ(RestoreSettingsFolder("/media/usb/AvRestore/", "/home/u/.config/Arcavo6/", true),
            "/media/usb/AvRestore/");
  EXPECT_EQ(RestoreSettingsFolder("/opt/arcavo/", "", false), "/opt/arcavo/");

  ScopedTempDir dir;
  // Each ScopedValue restores its global after the test. keepSettings only saves SettingsDir, so
  // the call below may change it.
  ScopedValue<std::string> keepDir(ProgramDir, dir / "prog/"), keepName(ProgramName, "AvRestore"),
      keepApp(AppPath, dir / "appdata/Arcavo6/"), keepSettings(SettingsDir);
  // InitRestoreSettingsFile sets SettingsDir to AppPath, creates that folder and names the ini
  // inside it; the log and the main program ini follow the same folder.
  const std::string ini = InitRestoreSettingsFile();
  EXPECT_EQ(SettingsDir, AppPath);
  EXPECT_TRUE(DirectoryExists(SettingsDir));
  EXPECT_EQ(ini, AppPath + "AvRestore.ini");
  EXPECT_EQ(RestoreLogFileName(), AppPath + "AvRestore.log");
  EXPECT_EQ(MainProgramIniName(), AppPath + "Arcavo.ini");
}

TEST(RestoreSettings, MainProgramSettings) {
  ScopedTempDir dir;
  // A missing file gives the defaults.
  TMainProgramSettings m = ReadMainProgramSettings(dir / "missing.ini");
  EXPECT_EQ(m.BufferSize, 4194304);
  EXPECT_EQ(m.Printer.FontName, "Courier New");
  EXPECT_EQ(m.Printer.Margins.Left, 200);
  EXPECT_EQ(m.Printer.Orientation, 0);

  const std::string ini = dir / "Arcavo.ini";
  // Plain bytes without a byte order mark are read as well. Absent keys keep their defaults, as
  // the bottom margin of 150 shows.
  WriteFileBytes(ini,
                 "[Config]\r\nBufferSize=1048576\r\n[Printer]\r\nPrinter=Laser\r\nTopMargin=50\r\n"
                 "LeftMargin=0\r\nFontName=Mono\r\nFontSize=12\r\nFontStyle=3\r\nOrientation=1\r\n");
  m = ReadMainProgramSettings(ini);
  EXPECT_EQ(m.BufferSize, 1048576);
  EXPECT_EQ(m.Printer.PrtName, "Laser");
  EXPECT_EQ(m.Printer.Margins.Top, 50);
  EXPECT_EQ(m.Printer.Margins.Left, 0);
  EXPECT_EQ(m.Printer.Margins.Bottom, 150);
  EXPECT_EQ(m.Printer.FontName, "Mono");
  EXPECT_EQ(m.Printer.FontSize, 12);
  EXPECT_EQ(m.Printer.FontStyle, 3);
  EXPECT_EQ(m.Printer.Orientation, 1);

  // A negative or overflowing buffer size and an unknown orientation fall back to the defaults.
  WriteFileBytes(ini, "[Config]\r\nBufferSize=-1\r\n[Printer]\r\nOrientation=5\r\n");
  m = ReadMainProgramSettings(ini);
  EXPECT_EQ(m.BufferSize, 4194304);
  EXPECT_EQ(m.Printer.Orientation, 0);
  WriteFileBytes(ini, "[Config]\r\nBufferSize=99999999999\r\n");
  EXPECT_EQ(ReadMainProgramSettings(ini).BufferSize, 4194304);
}
