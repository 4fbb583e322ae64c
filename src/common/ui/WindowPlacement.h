#pragma once
// Where dialogs appear: at a screen point, kept inside the work area of the
// nearest screen, or centred on the main window.
#include <QPoint>

class QScreen;
class QWidget;

// Pixels designed at 96 dpi, scaled to the screen's density.
int ScaledPixels(int Pixels96, const QScreen* Screen);

// Before showing Form: a negative coordinate centres it on the main window;
// otherwise its top-left goes to Pos (Above: its bottom-left) and it is kept
// inside the work area.
void PlaceWindow(QWidget* Form, QPoint Pos, bool Above = false);
// Moves Form, keeping its size, inside the work area of the screen nearest
// to its top-left corner.
void KeepOnScreen(QWidget* Form);
