/*
 * Tests the command-line parser. Each test feeds argument lists to ParseCliArguments with /work as
 * the current folder and checks the options, modes and source split it returns, as well as the
 * error text for refused input. The last test checks that the option table agrees with the help
 * text, the manual page and the bash completion generated from it.
 */
#include "restore/app/CliArguments.h"

#include "common/fs/FileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// Relative paths are resolved against /work, so expected values can be written as fixed absolute
// paths.
TCliParseResult Parse(std::vector<std::string> args) { return ParseCliArguments(args, "/work"); }
}  // namespace

TEST(CliArguments, DefaultsAndPaths) {
  const TCliParseResult r = Parse({"backup/", "../out"});
  ASSERT_TRUE(r.Ok) << r.Error;
  const TRestoreOptions& o = r.Args.Options;
  // The trailing slash of "backup/" is dropped, and "../out" from /work becomes /out.
  EXPECT_EQ(o.Source, "/work/backup");
  EXPECT_EQ(o.Target, "/out");
  EXPECT_EQ(o.Mode, rmWholeDirectory);
  EXPECT_EQ(o.Overwrite, omNever);
  EXPECT_EQ(o.DeltaTime, 2);
  EXPECT_TRUE(o.ReadProtected);
  EXPECT_TRUE(o.SubDirs);
  EXPECT_FALSE(o.EmptyDirs || o.UnpackGz || o.UnpackZip || o.CreationTime || o.ArchiveBit || o.DstIgnore);
  EXPECT_EQ(o.FilterMode, fmOff);
  EXPECT_EQ(o.BakMode, bmIgnore);
  EXPECT_FALSE(r.Args.ZipSource || r.Args.Quiet || r.Args.Yes || o.Preview);
}

TEST(CliArguments, EveryOption) {
  // Value options appear both as separate words and, for --overwrite, joined by '='. The filter
  // keeps its '|' separators as one string.
  const TCliParseResult r = Parse({"--overwrite=older", "--tolerance", "10", "--ignore-dst", "--keep-readonly", "--gz",
                                   "--zip", "--reset-archive-bit", "--creation-time", "--no-subdirs", "--empty-dirs",
                                   "--exclude", "*.tmp|*.bak", "--security-copies", "include", "--suffix", "old-#",
                                   "--copies-date", "2024-05-01", "--password-file", "pw.txt", "--preview", "--log",
                                   "r.log", "--quiet", "--yes", "/b", "/t"});
  ASSERT_TRUE(r.Ok) << r.Error;
  const TRestoreOptions& o = r.Args.Options;
  EXPECT_EQ(o.Overwrite, omOnlyOlder);
  EXPECT_EQ(o.DeltaTime, 10);
  EXPECT_TRUE(o.DstIgnore);
  EXPECT_FALSE(o.ReadProtected);
  // The three unpack switches read back together as one combined flag set.
  EXPECT_EQ(o.Unpack(), upGz | upZip | upCreationTime);
  EXPECT_TRUE(o.ArchiveBit);
  EXPECT_FALSE(o.SubDirs);
  EXPECT_TRUE(o.EmptyDirs);
  EXPECT_EQ(o.FilterMode, fmExclude);
  EXPECT_EQ(o.FilterText, "*.tmp|*.bak");
  // Without --regex the filter stays a plain mask.
  EXPECT_FALSE(o.FilterRegular);
  EXPECT_EQ(o.BakMode, bmInclude);
  EXPECT_EQ(o.BakSuffix, "old-#");
  EXPECT_EQ(o.BakDate, DayNumberFromDate(2024, 5, 1));
  // Option values that name files are resolved against /work, like the positional paths.
  EXPECT_EQ(r.Args.PasswordFile, "/work/pw.txt");
  EXPECT_TRUE(o.Preview);
  EXPECT_EQ(o.LogName, "/work/r.log");
  EXPECT_TRUE(r.Args.Quiet && r.Args.Yes);
}

TEST(CliArguments, Modes) {
  // A real directory is needed here. --per-directory turns an existing folder into its *.zip
  // pattern, while a path naming an archive is kept as given.
  ScopedTempDir dir;
  ForceDirectories(dir / "root");
  struct Case {
    std::vector<std::string> args;
    TRestoreMode mode;
    bool zipSource;
    std::string archive, inner, zipArchive;
  };
  // A path with a .zip component is split into the archive and the part inside it. '--' ends the
  // options, so the dash-led word after it is a name.
  const Case cases[] = {
      {{"--select", "a.txt", "--select=sub/b.gz", "/b", "/t"}, rmSelectedFiles, false, "", "", ""},
      {{"--schedule", "2024-05-04", "--dir-mask", "BD*", "--drive-id", "DrvE", "/b", "/t"}, rmSchedule, false, "",
       "", ""},
      {{"/b/full.zip", "/t"}, rmWholeDirectory, true, "/b/full.zip", "", ""},
      {{"/b/full.zip/docs/x", "/t"}, rmWholeDirectory, true, "/b/full.zip", "docs/x", ""},
      {{"--select", "a.txt", "/b/full.zip/docs", "/t"}, rmSelectedFiles, true, "/b/full.zip", "docs", ""},
      {{"--per-directory", "/b/root/backup.zip", "/t"}, rmZipPerDirectory, false, "", "", "/b/root/backup.zip"},
      {{"--per-directory", dir / "root", "/t"}, rmZipPerDirectory, false, "", "", dir / "root/*.zip"},
      {{"--", "-odd-name", "/t"}, rmWholeDirectory, false, "", "", ""},
  };
  for (const auto& c : cases) {
    // Every case has at least two arguments, so args[1] exists.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const TCliParseResult r = ParseCliArguments(c.args, "/work");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Args.Options.Mode, c.mode);
    EXPECT_EQ(r.Args.ZipSource, c.zipSource);
    EXPECT_EQ(r.Args.SourceArchive, c.archive);
    EXPECT_EQ(r.Args.SourceInner, c.inner);
    EXPECT_EQ(r.Args.Options.ZipArchive, c.zipArchive);
  }
  // Fields the table does not cover are checked on separate parses.
  const TCliParseResult sel = Parse({"--select", "a.txt", "--select=sub/b.gz", "/b", "/t"});
  EXPECT_EQ(sel.Args.Options.SelectedNames, (std::vector<std::string>{"a.txt", "sub/b.gz"}));
  const TCliParseResult sched = Parse({"--schedule", "2024-05-04", "--dir-mask", "BD*", "--drive-id", "DrvE", "/b", "/t"});
  EXPECT_EQ(sched.Args.Options.RestoreDate, DayNumberFromDate(2024, 5, 4));
  EXPECT_EQ(sched.Args.Options.SubDirMask, "BD*");
  EXPECT_EQ(sched.Args.Options.DriveID, "DrvE");
  // After '--', the dash-led name is a relative source below /work.
  EXPECT_EQ(Parse({"--", "-odd-name", "/t"}).Args.Options.Source, "/work/-odd-name");
}

TEST(CliArguments, Errors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // part of the error text
  };
  // Each message only has to appear inside the error text, so a case pins a key phrase rather than
  // the full wording. --tolerance refuses a unit suffix, a negative number and 7201, and
  // --schedule refuses a day that does not exist.
  const Case cases[] = {
      {{}, "SOURCE and TARGET"},
      {{"/b"}, "SOURCE and TARGET"},
      {{"/b", "/t", "/x"}, "too many arguments"},
      {{"", "/t"}, "must not be empty"},
      {{"--frobnicate", "/b", "/t"}, "unknown option --frobnicate"},
      {{"-x", "/b", "/t"}, "unknown option -x"},
      {{"/b", "/t", "--log"}, "--log needs a value"},
      {{"--quiet=1", "/b", "/t"}, "--quiet takes no value"},
      {{"--overwrite", "sometimes", "/b", "/t"}, "--overwrite takes always, never or older"},
      {{"--tolerance", "2s", "/b", "/t"}, "--tolerance takes whole seconds"},
      {{"--tolerance", "7201", "/b", "/t"}, "--tolerance takes whole seconds"},
      {{"--tolerance", "-1", "/b", "/t"}, "--tolerance takes whole seconds"},
      {{"--schedule", "2024-02-30", "/b", "/t"}, "not a date"},
      {{"--schedule", "2024-05-04", "/b/x.zip", "/t"}, "Zip archives are not supported"},
      {{"--select", "a", "--schedule", "2024-05-04", "/b", "/t"}, "exclude each other"},
      {{"--select", "a", "--per-directory", "/b", "/t"}, "exclude each other"},
      {{"--select", "/etc/passwd", "/b", "/t"}, "--select needs a name inside SOURCE"},
      {{"--select", "../x", "/b", "/t"}, "--select needs a name inside SOURCE"},
      {{"--dir-mask", "BD*", "/b", "/t"}, "need --schedule"},
      {{"--security-copies", "sometimes", "/b", "/t"}, "--security-copies takes"},
      {{"--security-copies", "exclude", "--select", "a", "/b", "/t"}, "security copies"},
      {{"--suffix", "old", "/b/x.zip", "/t"}, "security copies"},
      {{"--copies-date", "2024-05-01", "/b", "/t"}, "--copies-date needs --security-copies include"},
      {{"--preview", "--select", "a", "/b", "/t"}, "--preview"},
      {{"--include", "*.txt", "--exclude", "*.tmp", "/b", "/t"}, "exclude each other"},
      {{"--regex", "/b", "/t"}, "--regex needs"},
      {{"--regex", "--include", "([", "/b", "/t"}, "Illegal regular expression"},
      {{"--test"}, "SOURCE is needed"},
      {{"--test", "/b", "/t"}, "too many arguments: \"/t\""},
      {{"--test", "--verify", "/b"}, "exclude each other"},
      {{"--verify", "--preview", "/b", "/t"}, "exclude each other"},
      {{"--test", "--log", "x", "/b"}, "no log"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const TCliParseResult r = Parse(c.args);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(c.message), std::string::npos) << r.Error;
  }
  // Errors carry the program name as a prefix and are followed by a hint line pointing to --help.
  EXPECT_EQ(CliErrorText("x"), "avrestore-cli: x\nTry 'avrestore-cli --help' for more information.\n");
}

TEST(CliArguments, HelpAndVersionNeedNothingElse) {
  // Help and version parse successfully without SOURCE and TARGET, and --version is noticed even
  // after a positional argument.
  EXPECT_TRUE(Parse({"--help"}).Ok);
  EXPECT_TRUE(Parse({"--help"}).Args.Help);
  EXPECT_TRUE(Parse({"/b", "--version"}).Args.Version);
}

TEST(CliArguments, CheckModesAndJson) {
  // --test takes SOURCE only, so Target stays empty.
  TCliParseResult r = Parse({"--test", "--json", "b"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Args.Options.Check, ckTest);
  EXPECT_EQ(r.Args.Options.Source, "/work/b");
  EXPECT_EQ(r.Args.Options.Target, "");
  EXPECT_TRUE(r.Args.Json);
  r = Parse({"--verify", "/b", "/t"});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Args.Options.Check, ckVerify);
  EXPECT_FALSE(r.Args.Json);
  // Without --test or --verify, the check mode is ckNone.
  EXPECT_EQ(Parse({"/b", "/t"}).Args.Options.Check, ckNone);
}

// The table is the one list of options: the parser knows each, the help
// shows each with its value, and the manual page and the completion are
// written from it.
TEST(CliArguments, EveryOptionOfTheTableIsParsedAndDocumented) {
  const std::string help = CliUsageText();
  const std::string manual = CliManualOptions();
  const std::string completion = CliBashCompletion();
  for (const TCliOption& o : CliOptions()) {
    SCOPED_TRACE(o.Name);
    std::vector<std::string> args{o.Name};
    // A value option gets the first word of its Choices, a date for the two date options, or "1"
    // otherwise. Options without a value are passed alone.
    if (o.Value) args.push_back(o.Choices ? std::string(o.Choices).substr(0, std::string(o.Choices).find(' '))
                                          : std::string(o.Name) == "--schedule" || std::string(o.Name) == "--copies-date"
                                              ? "2024-05-01"
                                              : "1");
    const TCliParseResult r = Parse(args);
    // The parse usually fails because SOURCE and TARGET are missing, so the test only checks that
    // "unknown option" is absent.
    EXPECT_EQ(r.Error.find("unknown option"), std::string::npos) << r.Error;
    // Help lines are indented by two spaces and show the value name after the option.
    EXPECT_NE(help.find(std::string("  ") + o.Name + (o.Value ? " " + std::string(o.Value) : std::string())),
              std::string::npos);
    std::string roff;
    // The manual page is roff, where each hyphen is written as \-, so the name is escaped before
    // searching.
    for (const char c : std::string(o.Name)) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(manual.find(roff), std::string::npos);
    // The completion lists each option preceded by a space.
    EXPECT_NE(completion.find(std::string(" ") + o.Name), std::string::npos);
  }
  // Values with a fixed set are offered by the completion.
  EXPECT_NE(completion.find("--overwrite) mapfile -t COMPREPLY < <(compgen -W 'always never older'"), std::string::npos)
      << completion;
  // Options that take a file complete with file names.
  EXPECT_NE(completion.find("--password-file | --log) _filedir"), std::string::npos) << completion;
}
