#pragma once
// Pictures of real windows for people reviewing the look; nothing compares
// them. They go to $AV_SCREENSHOT_DIR, by default the folder "screenshots"
// beside the test programs' bin folder.
#include <QString>

class QWidget;

// Where SaveScreenshot writes the picture called Name.
QString ScreenshotPath(const QString& Name);
// Writes Name.png showing the window of w as the display shows it; a test
// failure when it cannot be written.
void SaveScreenshot(QWidget* w, const QString& name);
