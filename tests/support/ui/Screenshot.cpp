/*
 * Saves PNG pictures of top-level windows into a folder chosen from environment variables. It
 * grabs from the screen first and falls back to rendering the widget itself.
 */
#include "support/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {
QString ScreenshotDir() {
  const QString dir = qEnvironmentVariable("AV_SCREENSHOT_DIR");
  if (!dir.isEmpty()) return dir;
  QString bin = qEnvironmentVariable("AV_TEST_BIN_DIR");
  if (bin.isEmpty()) bin = QCoreApplication::applicationDirPath();
  // For example, AV_TEST_BIN_DIR=/x/bin gives /x/screenshots, because cleanPath folds the "..".
  return QDir::cleanPath(bin + "/../screenshots");
}
}  // namespace

QString ScreenshotPath(const QString& Name) { return ScreenshotDir() + "/" + Name + ".png"; }

void SaveScreenshot(QWidget* w, const QString& name) {
  ASSERT_NE(w, nullptr);
  QWidget* window = w->window();
  // What the display server shows; a widget rendering when it has nothing.
  QPixmap shot;
  if (QScreen* screen = window->screen()) shot = screen->grabWindow(window->winId());
  if (shot.isNull()) shot = window->grab();
  const QString path = ScreenshotPath(name);
  // The folder is created on every call, so a missing folder exists before the first save.
  ASSERT_TRUE(QDir().mkpath(ScreenshotDir())) << ScreenshotDir().toStdString();
  EXPECT_TRUE(shot.save(path, "PNG")) << path.toStdString();
}
