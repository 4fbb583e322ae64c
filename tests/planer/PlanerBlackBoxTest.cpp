// AvPlaner as a timer or a shortcut starts it: the built program under
// faketime, with the stand-in main program, no display and no terminal.
#include "planer/PlanerSettings.h"
#include "platform/EventLog.h"
#include "platform/Registry.h"
#include "support/FixtureFiles.h"
#include "support/StandIn.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace {
const std::string Planer = std::string(AV_TEST_BIN_DIR) + "/AvPlaner";

class PlanerBlackBox : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(Planer)) GTEST_SKIP() << "AvPlaner is built with the windows only";
    PlaceStandIn(Dir.Path());
    std::filesystem::create_directories(Dir / "My Tasks");
    Task = Dir / "My Tasks/daily.buj";
    WriteFileBytes(Task, "[Task]\r\n");
    Ini = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Arcavo6/AvPlaner.ini";
    std::filesystem::create_directories(std::filesystem::path(Ini).parent_path());
    ASSERT_TRUE(RegistryWriteString(TRegRoot::LocalMachine, EventSourceKey("Arcavo"), "EventMessageFile", "-"));
    std::filesystem::remove(Events());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove(Ini, ec);
    std::filesystem::remove(Events(), ec);
    RegistryDeleteKey(TRegRoot::LocalMachine, EventSourceKey("Arcavo"));
  }

  static std::string Events() { return std::getenv("ARCAVO_EVENTLOG_FILE"); }

  TSchedTask Schedule(int Cycles, int Steps, bool Diff = true) const {
    TSchedTask s;
    s.SName = "Daily";
    s.Task = Task;
    s.Cycles = Cycles;
    s.Steps = Steps;
    s.FirstDay = Steps == 7 ? 1 : 0;
    s.Diff = Diff;
    return s;
  }
  void Store(const TSchedTask& S) {
    TPlanerSettings settings;
    settings.Schedules = {S};
    SavePlanerSettings(Ini, settings);
  }
  TSchedTask Saved() const { return LoadPlanerSettings(Ini, {}).Schedules.at(0); }

  // Runs AvPlaner on Date (YYYY-MM-DD) in a session without a terminal;
  // Env is put in front (e.g. "DISPLAY=:99"). The exit status.
  int Run(const std::string& Date, const std::string& Args, const std::string& Env = "") {
    const std::string cmd = "cd '" + Dir.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                            "ARCAVO_STANDIN_RECORD='" + Record() + "' " + Env + " setsid -w faketime '" + Date +
                            " 12:00:00' '" + Planer + "' " + Args + " </dev/null >'" + Dir / "out.txt" + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Record() const { return Dir / "calls.txt"; }
  // Backup directories of the calls so far, and the mode of each.
  std::vector<std::string> Dirs() const {
    std::vector<std::string> out;
    for (const auto& call : ReadStandInCalls(Record()))
      for (const std::string& a : call)
        if (a.rfind("/backupdir:", 0) == 0) out.push_back(a.substr(11));
    return out;
  }
  // Event lines without source and category: "type id strings...".
  std::vector<std::string> TakeEvents() const {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(Events())) return lines;
    std::istringstream in(ReadFileBytes(Events()));
    for (std::string line; std::getline(in, line);) {
      EXPECT_EQ(line.rfind("Arcavo\t", 0), 0u) << line;
      const size_t type = line.find('\t') + 1, cat = line.find('\t', type);
      EXPECT_EQ(line.substr(cat, 3), "\t2\t") << line;
      lines.push_back(line.substr(type, cat - type) + line.substr(cat + 2));
    }
    std::filesystem::remove(Events());
    return lines;
  }

  ScopedTempDir Dir;
  std::string Task, Ini;
};
}  // namespace

TEST_F(PlanerBlackBox, SixDaysRotateThroughTheDirectories) {
  Store(Schedule(2, 3));
  const char* const days[] = {"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17",
                              "2026-12-18", "2026-12-19", "2026-12-20"};
  const int next[] = {2, 3, 4, 5, 6, 1, 2};
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(Run(days[i], "Daily"), 0) << ReadFileBytes(Dir / "out.txt");
    EXPECT_EQ(Saved().NextCyc, next[i]) << days[i];
  }
  EXPECT_EQ(Dirs(), (std::vector<std::string>{"Bu01F", "Bu02D", "Bu03D", "Bu04F", "Bu05D", "Bu06D", "Bu01F"}));
  // The whole command line of one step, with the default options.
  const auto calls = ReadStandInCalls(Record());
  EXPECT_EQ(calls[1], (std::vector<std::string>{Task, "/startapp:avplaner", "/mode:differential",
                                                 "/backupdir:Bu02D", "/force", "/hide", "/logmode:1"}));
  const auto events = TakeEvents();
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0], "information\t0x40000017\tDaily\t" + Task + "\tFull\t2");
  EXPECT_EQ(events[5], "information\t0x40000017\tDaily\t" + Task + "\tDifferential\t1");

  // Once more the same day: nothing started, nothing saved, one event.
  ASSERT_EQ(Run("2026-12-20", "daily"), 0);
  EXPECT_EQ(ReadStandInCalls(Record()).size(), 7u);
  EXPECT_EQ(Saved().NextCyc, 2);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"information\t0x40000018\tDaily\t" + Task});
}

TEST_F(PlanerBlackBox, WeeklyWaitsForTheStartDayThenCatchesUp) {
  Store(Schedule(2, 7));
  ASSERT_EQ(Run("2026-12-16", "Daily"), 0);  // a Wednesday
  EXPECT_TRUE(Dirs().empty());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"information\t0x40000019\tMonday\tDaily\t" + Task});
  EXPECT_EQ(Saved().NextCyc, 0);
  EXPECT_EQ(Saved().LastDay, 0);
  // In the program's language.
  ASSERT_EQ(Run("2026-12-16", "Daily /lang:de"), 0);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"information\t0x40000019\tMontag\tDaily\t" + Task});

  ASSERT_EQ(Run("2026-12-21", "Daily"), 0);  // Monday
  EXPECT_EQ(Dirs(), std::vector<std::string>{"BuMo1F"});
  TakeEvents();

  // Days were missed: step 8 opens cycle 2 on a Thursday. The full backup
  // of the cycle is made first and waited for; its exit code 258 shows as 2.
  TSchedTask s = Saved();
  s.NextCyc = 8;
  s.LastFull = 1;
  Store(s);
  ASSERT_EQ(Run("2026-12-31", "Daily", "ARCAVO_STANDIN_EXIT=258"), 0);
  EXPECT_EQ(Dirs(), (std::vector<std::string>{"BuMo1F", "BuMo2F", "BuTh2D"}));
  EXPECT_EQ(ReadStandInCalls(Record())[1][2], "/mode:full");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                              "information\t0xC0000015\tExitCode = 2\tDaily\t" + Task,
                              "information\t0x40000017\tDaily\t" + Task + "\tDifferential\t9"}));
  EXPECT_EQ(Saved().LastFull, 8);
  EXPECT_EQ(Saved().NextCyc, 9);
}

TEST_F(PlanerBlackBox, SilentScheduleOnADisplayOnlyWritesEvents) {
  // A display is named but never reachable: a window or message would end
  // the run with an error instead of the event.
  TSchedTask s = Schedule(2, 3, false);
  s.Silent = true;
  s.NextCyc = 2;
  Store(s);
  ASSERT_EQ(Run("2026-12-14", "Daily /prompt:quiet -interactive", "DISPLAY=:97"), 0)
      << ReadFileBytes(Dir / "out.txt");
  const auto calls = ReadStandInCalls(Record());
  ASSERT_EQ(calls.size(), 1u);
  // Only the switch not consumed is passed, the default options are not.
  EXPECT_EQ(calls[0], (std::vector<std::string>{Task, "/startapp:avplaner", "/mode:incremental",
                                                 "/backupdir:Bu02I", "/force", "/prompt:quiet"}));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"information\t0x40000017\tDaily\t" + Task + "\tIncremental\t3"});
  EXPECT_EQ(ReadFileBytes(Dir / "out.txt"), "");
}

TEST_F(PlanerBlackBox, UnknownScheduleFromATimerIsAnEvent) {
  Store(Schedule(2, 3));
  ASSERT_EQ(Run("2026-12-14", "Weekly"), 0);
  EXPECT_TRUE(Dirs().empty());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"error\t0xC000001A\tWeekly\t" + Ini});
}
