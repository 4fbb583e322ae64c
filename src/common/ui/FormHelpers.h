#pragma once
// What every window of the tools gets: the F11 field help, tab stops on
// static texts for screen readers, and the colours of the active style.
#include <QColor>
#include <QPalette>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The help text F11 shows for Control: a radio button's group caption, a
// labelled edit's hint or label, an edit's placeholder or hint, otherwise
// the hint (tool tip); empty when there is none.
QString FieldHelpText(const QWidget* Control);
// Shows FieldHelpText of the focused control as field help.
void ShowFieldHelp(QWidget* Window);
// F11 on Window shows the field help; with a screen reader active, static
// texts and read-only fields become tab stops. Call once a window's
// controls exist.
void PrepareForm(QWidget* Window);
// The plain-text label ("lbDescriptor") that describes a dialog's field.
QLabel* NewDescriptorLabel(QWidget* Dialog);
// A row with OK ("btOK", the default button) and Cancel ("btCancel") at its
// right end; they accept and reject Dialog. Cancel, when asked for, is
// handed back.
QHBoxLayout* NewOkCancelRow(QDialog* Dialog, QPushButton** Cancel = nullptr);

// Gives the focus to the first control of Page in tab order that takes it
// (visible, enabled, reached with Tab); nothing when there is none.
void FocusFirstControl(QWidget* Page);

// Whether an assistive technology is attached (Qt accessibility active or
// the process value set at start-up).
bool ScreenReaderIsActive();

// Dark (Fusion with a dark palette) or the light style active at start.
void ApplyStyle(bool Dark);
bool DarkStyleActive();
// The name of the platform or Fusion style the active style draws with.
QString StyleName();
// The colour of Role in the active dark style; Default in the light style.
QColor StyleColor(QPalette::ColorRole Role, const QColor& Default);
QColor StyleFontColor(QPalette::ColorRole Role, const QColor& Default);
