/*
 * Checks that CreateMainWindow titles the window with the given name and adds a version label made
 * of that name, the bitness suffix and version 0.0.0. It also checks that the palette stays light
 * by default, and that the /dark argument switches to the Fusion style with a dark window colour.
 */
#include "common/CommandLine.h"
#include "common/DarkMode.h"
#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ProgramStart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace {
// Uses the QApplication the test runner already created; qApp must exist before these tests run.
QApplication& App() { return *qApp; }
}  // namespace

TEST(ProgramStart, MainWindowShowsTheVersionLabel) {
  QApplication& app = App();
  SetProgramArguments({});
  SharedConfigFile.clear();
  // Captured before creating the window, to show that a start without /dark leaves the palette as
  // it was.
  const QColor lightWindow = app.palette().color(QPalette::Window);
  const auto window = CreateMainWindow(app, "AvTest");
  EXPECT_EQ(window->windowTitle(), "AvTest");
  auto* label = window->findChild<QLabel*>("versionLabel");
  ASSERT_NE(label, nullptr);
  // The test program carries no version note: the built-in name and version.
  EXPECT_EQ(label->text().toStdString(), "AvTest" + BitnessSuffix() + " (Version 0.0.0)");
  EXPECT_EQ(app.palette().color(QPalette::Window), lightWindow);

  SetProgramArguments({"/dark"});
  const auto dark = CreateMainWindow(app, "AvTest");
  EXPECT_EQ(StyleName().toLower(), "fusion");
  EXPECT_LT(app.palette().color(QPalette::Window).lightness(), 100);
  // Arguments are reset so /dark does not carry into later tests.
  SetProgramArguments({});
}
