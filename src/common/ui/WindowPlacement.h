#pragma once
// Where dialogs appear: at a screen point, kept inside the work area of the
// nearest screen, or centred on the main window.
#include <QPoint>

class QScreen;
class QWidget;

// Pixels designed at 96 dpi, scaled to the screen's density (the primary
// screen when Screen is null).
int ScaledPixels(int Pixels96, const QScreen* Screen);

// Before showing Form: a negative coordinate centres it on the main window;
// otherwise its top-left goes to Pos (Above: its bottom-left) and it is kept
// inside the work area.
void PlaceWindow(QWidget* Form, QPoint Pos, bool Above = false);
// Moves Form, keeping its size, inside the work area of the screen nearest
// to its top-left corner.
void KeepOnScreen(QWidget* Form);

// The application's main window: the first visible QMainWindow, else the
// active window; null when there is neither.
QWidget* MainFormWindow();
// The screen containing Point, else the one whose geometry is closest.
QScreen* NearestScreen(QPoint Point);
// Centres Form on the work area of Screen.
void CenterOnScreen(QWidget* Form, QScreen* Screen);
