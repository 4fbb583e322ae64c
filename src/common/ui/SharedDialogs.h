#pragma once
// Small ready-made dialogs shared by the tools. Each is created for one
// use, placed with PlaceWindow at Pos (a negative coordinate centres it on
// the main window) and freed afterwards.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The parent of a dialog for one use: the window the user works in (the
// modal window shown, else the active one).
QWidget* DialogParent();

// "Edit text" (TInputStringDialog): one field below the descriptor line.
// True with OK; Text holds the edited text.
bool InputString(QPoint Pos, const QString& Title, const QString& Desc, QString& Text);

// "Select item from list" (TSelectFromListDialog) as a list editor: add,
// change, remove, remove all, default (Defaults), move up/down. True with
// OK; Items holds the edited list. Selected: the row selected at first
// (the first when out of range) and, on OK, the selected row (-1: none).
bool EditItemList(QPoint Pos, const QString& Title, const QString& Desc, QStringList& Items,
                  const QStringList& Defaults, int* Selected = nullptr);

// The selection dialog (TSelectionDialog): Buttons in rows of three and a
// cancel button (CancelText, "Cancel" when empty), an optional check box
// (Option). The pressed button's index, plus SelectionOptionChecked when the
// box is checked; -1 for Cancel.
int SelectOption(QPoint Pos, const QString& Title, const QString& Caption, const QStringList& Buttons,
                 const QString& Option = QString(), const QString& CancelText = QString());

// Directory selection; true with OK, Dir holds the chosen folder. Size, when
// given, is the dialog's size kept by the caller (see TFileRequest).
bool SelectDirectory(QWidget* Parent, const QString& Title, QString& Dir, QSize* Size = nullptr);

// The error-list dialog (TDetailInfoDialog, caption "Information" unless a
// title is given): summary, OK, and "Details" toggling the list of lines.
// IconNumber: 0 warning, 1 error, 2 information, 3 question.
void ShowDetailInfo(QPoint Pos, const QString& Title, const QString& Summary,
                    const QStringList& Lines, int IconNumber);
