// avrestore-cli --test, --verify and --json on the sample backup, as whole
// processes: exit status, what they print, and that a test writes nothing.
#include "common/fs/FileTimes.h"
#include "common/fs/PathUtils.h"
#include "restore/CliFixture.h"
#include "restore/scan/DirectoryScan.h"
#include "support/GzFixture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include "restore/TreeState.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>
#include <string>

namespace {

namespace fs = std::filesystem;


// What the fixture itself writes beside the program's files.
const std::set<std::string> FixtureOutput = {"out", "err", "check.py", "json", "py"};

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class CheckCliTest : public TCliFixture {
protected:
  void SetUp() override {
    TCliFixture::SetUp();
    if (IsSkipped()) return;
    const std::string maker = ExtractFilePath(cli) + "make-sample-backup";
    if (!FileExists(maker)) GTEST_SKIP() << "make-sample-backup not built";
    ASSERT_EQ(std::system((Quote(maker) + " " + Quote(tmp / "sample") + " >/dev/null").c_str()), 0);
    backup = tmp / "sample/backup";
    password = " --password-file " + Quote(tmp / "sample/demo-password.txt") + " ";
    // Settings, log and temporary files of the program stay in here.
    for (const char* d : {"home/.config", "tmp"}) ForceDirectories(tmp / d);
    home.emplace("HOME", tmp / "home");
    config.emplace("XDG_CONFIG_HOME", tmp / "home/.config");
    tmpdir.emplace("TMPDIR", tmp / "tmp");
  }

  // The three sources of the sample with the options of their restore.
  std::vector<std::string> Sources() const {
    return {"--gz --zip" + password + Quote(backup + "/directory"), password + Quote(backup + "/archive/backup.zip"),
            "--gz --schedule 2024-05-04 --dir-mask 'BD*' " + Quote(backup + "/schedule")};
  }

  std::string backup, password;
  std::optional<ScopedEnv> home, config, tmpdir;
};

TEST_F(CheckCliTest, TestOfAnIntactBackupPassesAndWritesNothing) {
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(source);
    const auto before = TreeState(tmp.Path(), FixtureOutput);
    EXPECT_EQ(Run("--test " + source), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(LastLine(out).find(" files tested, 0 damaged"), std::string::npos) << out;
    EXPECT_EQ(TreeState(tmp.Path(), FixtureOutput), before);
  }
  // A test takes no TARGET, and writes no log either.
  EXPECT_EQ(Run("--test " + Quote(backup + "/directory") + " " + Quote(dst)), 2);
  EXPECT_EQ(Run("--test --log " + Quote(tmp / "x.log") + " " + Quote(backup + "/directory")), 2);
}

TEST_F(CheckCliTest, TestNamesEachDamagedFileOnALine) {
  const std::string dir = backup + "/directory";
  std::string bytes = ReadFileBytes(dir + "/docs/budget.csv.gze");
  bytes[bytes.size() - 12] ^= 1;  // in the authentication code
  WriteFileBytes(dir + "/docs/budget.csv.gze", bytes);
  EXPECT_EQ(Run("--test --gz --zip" + password + Quote(dir)), 1);
  EXPECT_EQ(err.find("budget.csv.gze: "), dir.size() + 6) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // that one line alone
  EXPECT_NE(LastLine(out).find(", 1 damaged"), std::string::npos) << out;
  // Without a password the encrypted files are untested, not good.
  EXPECT_EQ(Run("--test --gz --zip " + Quote(dir)), 1);
  EXPECT_NE(err.find("No password: the file was not tested"), std::string::npos) << err;
  EXPECT_NE(LastLine(out).find(" untested (no password)"), std::string::npos) << out;
}

TEST_F(CheckCliTest, VerifiedRestoreOfEveryKindPasses) {
  int n = 0;
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Run("--verify --yes " + source + " " + Quote(dst + std::to_string(++n))), 0) << err;
  }
}

// Every line parses as JSON, each kind of object has exactly the documented
// fields, and the summary carries the human summary.
TEST_F(CheckCliTest, JsonLinesHaveTheDocumentedFieldsAndTheHumanSummary) {
  WriteFileBytes(tmp / "check.py", R"(import json, sys
fields = {
    "progress": {"type", "file", "percent"},
    "file": {"type", "name", "status", "message"},
    "error": {"type", "message"},
    "error_list": {"type", "message", "lines"},
    "info": {"type", "message"},
    "preview": {"type", "title", "base", "message", "lines"},
    "entry": {"type", "kind", "size", "date", "path", "source"},
    "version": {"type", "run", "security_copy", "kind", "size", "date", "path", "source", "arguments"},
    "summary": {"type", "mode", "ok", "failed", "untested", "total", "stopped", "exit_status", "message"},
}
optional = {"file": {"message"}}
objs = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
for o in objs:
    want = fields[o["type"]]
    assert want - optional.get(o["type"], set()) <= set(o) <= want, o
    if o["type"] == "file":
        assert o["status"] in {"restored", "tested", "kept", "failed", "untested"}, o
assert objs[-1]["type"] == "summary" and sum(o["type"] == "summary" for o in objs) == 1
s = objs[-1]
print(s["mode"], s["ok"], s["failed"], s["exit_status"], sum(o["type"] == "file" for o in objs))
print(s["message"])
)");
  const auto check = [this](const std::string& args) {
    Run(args);
    WriteFileBytes(tmp / "json", out);
    const std::string cmd = "python3 " + Quote(tmp / "check.py") + " " + Quote(tmp / "json") + " >" +
                            Quote(tmp / "py") + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFileBytes(tmp / "py") << out;
    return ReadFileBytes(tmp / "py");
  };
  const std::string dir = "--gz --zip" + password + Quote(backup + "/directory") + " ";
  EXPECT_EQ(Run("--yes " + dir + Quote(dst + "1")), 0) << err;
  const std::string human = LastLine(out);
  EXPECT_EQ(check("--json --yes " + dir + Quote(dst + "2")), "restore 6 0 0 6\n" + human + "\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(check("--json --test " + dir), "test 6 0 0 6\n6 files tested, 0 damaged\n");
  EXPECT_EQ(check("--json --verify --yes " + dir + Quote(dst + "3")), "verify 6 0 0 6\n" + human + "\n");
  EXPECT_NE(check("--json --preview " + dir + Quote(dst + "4")).find("preview 0 0 0 0\n"), std::string::npos);
  const std::string schedule = "--gz --schedule 2024-05-04 --dir-mask 'BD*' " + Quote(backup + "/schedule");
  EXPECT_EQ(check("--json --list " + schedule), "list 3 0 0 0\n3 files\n");
  EXPECT_EQ(check("--json --versions todo.txt --dir-mask 'BD*' " + Quote(backup + "/schedule")), "versions 3 0 0 0\n3 files\n");
  // Failures: the file lines name them, the summary counts them.
  EXPECT_EQ(check("--json --yes --gz --zip " + Quote(backup + "/directory") + " " + Quote(dst + "5")).substr(0, 16),
            "restore 3 3 1 6\n");
}

// The files of a restore, relative to root.
std::set<std::string> RestoredFiles(const std::string& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).string());
  return names;
}

// --list names what the restore with the same options takes, under the
// names the restore gives them; each version --versions finds is restored
// by the line printed for it, and the newest one up to a date is the one
// the schedule restore of that date takes.
TEST_F(CheckCliTest, ListAndVersionsOfTheScheduleMatchWhatARestoreTakes) {
  const std::string options = "--gz --schedule 2024-05-04 --dir-mask 'BD*' " + Quote(backup + "/schedule");
  ASSERT_EQ(Run("--yes " + options + " " + Quote(dst)), 0) << err;
  ASSERT_EQ(Run("--list " + options), 0) << err;
  std::set<std::string> listed;
  size_t rules = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("---------", 0) == 0) {
      ++rules;
      continue;
    }
    if (rules != 1) continue;  // between the rules: one line per file
    const std::string path = line.substr(46);
    listed.insert(JoinPath(ExtractFileDir(path), MapBackupName(ExtractFileName(path), true, true).Name));
  }
  EXPECT_EQ(listed, RestoredFiles(dst)) << out;
  EXPECT_NE(LastLine(out).find("3 files"), std::string::npos) << out;

  ASSERT_EQ(Run("--versions todo.txt --dir-mask 'BD*' " + Quote(backup + "/schedule")), 0) << err;
  const std::string versions = out;
  std::vector<std::string> commands;
  std::istringstream vlines(versions);
  for (std::string line; std::getline(vlines, line);)
    if (line.rfind("    avrestore-cli ", 0) == 0) commands.push_back(line.substr(4));
  ASSERT_EQ(commands.size(), 3u) << versions;
  // Newest first.
  const char* const contents[] = {"todo as of 5 May\n", "todo as of 3 May\n", "todo as of 1 May\n"};
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    std::string cmd = commands[i];
    cmd.replace(0, std::string("avrestore-cli").size(), Quote(cli) + " --yes");
    cmd.replace(cmd.rfind("TARGET"), 6, Quote(tmp / ("v" + std::to_string(i))));
    ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(tmp / ("v" + std::to_string(i)) + "/todo.txt"), contents[i]);
  }
  EXPECT_EQ(ReadFileBytes(dst + "/todo.txt"), contents[1]);
}

// Security copies are versions too, and each line restores its version
// under the file's name.
TEST_F(CheckCliTest, VersionsTakeEveryFormAndTheSecurityCopies) {
  const std::string root = tmp / "sched";
  const auto put = [&](const std::string& rel, const std::string& bytes, int day) {
    ForceDirectories(ExtractFileDir(root + "/" + rel));
    WriteFileBytes(root + "/" + rel, bytes);
    const uint32_t noon = static_cast<uint32_t>(1714564800 + (day - 1) * 86400);  // 2024-05-day 12:00 UTC
    ASSERT_EQ(SetFileLastWriteTime(root + "/" + rel, UnixTimeToFileTime(noon), false), 0);
  };
  put("BD20240501/sub/a.txt", "one", 1);
  put("BD20240503/sub/a.bak-1.txt", "two", 2);
  put("BD20240503/sub/a.txt.gz", GzBytes("three"), 3);
  put("BD20240503/sub/other.txt", "other", 3);
  ASSERT_EQ(Run("--versions sub/a.txt " + Quote(root)), 0) << err;
  std::vector<std::string> commands;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("    avrestore-cli ", 0) == 0) commands.push_back(line.substr(4));
  ASSERT_EQ(commands.size(), 3u) << out;
  EXPECT_NE(out.find("BD20240503/sub/a.bak-1.txt (security copy)"), std::string::npos) << out;
  const char* const contents[] = {"three", "two", "one"};
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    const std::string target = tmp / ("c" + std::to_string(i));
    std::string cmd = commands[i];
    cmd.replace(0, std::string("avrestore-cli").size(), Quote(cli) + " --yes");
    cmd.replace(cmd.rfind("TARGET"), 6, Quote(target));
    ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()), 0);
    // The file alone, under its own name.
    EXPECT_EQ(RestoredFiles(target), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFileBytes(target + "/a.txt"), contents[i]);
  }
}

}  // namespace
