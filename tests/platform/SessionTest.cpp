/*
 * Checks session actions and desktop-program calls: actions diverted by
 * ARCAVO_SESSION_ACTIONS_FILE are written to that file, and without a display no programs are
 * listed or ended.
 */
#include "platform/DesktopPrograms.h"
#include "platform/Session.h"

#include "support/FixtureFiles.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
TEST(SessionActions, TheDivertedFileGetsOneLinePerAction) {
  ScopedTempDir dir;
  // The variable diverts every action into a file in the temporary folder.
  ScopedEnv divert("ARCAVO_SESSION_ACTIONS_FILE", dir / "actions");
  std::string error;
  for (TSessionAction a : {saLogOff, saShutdown, saRestart, saStandby, saHibernate, saLock})
    EXPECT_TRUE(RunSessionAction(a, error)) << error;
  EXPECT_EQ(ReadFileBytes(dir / "actions"), "logoff\nshutdown\nrestart\nstandby\nhibernate\nlock\n");
  // A file that cannot be written is a refused action, never a real one.
  ScopedEnv broken("ARCAVO_SESSION_ACTIONS_FILE", dir / "actions/below");
  EXPECT_FALSE(RunSessionAction(saShutdown, error));
  // The path lies below a regular file, so it cannot be opened, and the error must name it.
  EXPECT_NE(error.find(dir / "actions/below"), std::string::npos) << error;
}

TEST(DesktopPrograms, WithoutX11ThereIsNoListAndNothingToEnd) {
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(HasGraphicalSession());
  // One entry beforehand shows that a failed listing clears the vector.
  std::vector<TDesktopProgram> programs{TDesktopProgram{}};
  std::string error;
  EXPECT_FALSE(ListDesktopPrograms(programs, error));
  EXPECT_TRUE(programs.empty());
  EXPECT_EQ(error, "No X11 display");
  EXPECT_FALSE(TerminateProgram(0, error)) << "pid 0 would be the own process group";
  EXPECT_FALSE(error.empty());
}
}  // namespace
