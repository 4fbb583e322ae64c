#pragma once
// A question answered by one of several buttons: a bold caption beside an
// icon, the buttons in rows of three (the last row, which also holds the
// cancel button, aligned to the right) and an optional check box below.
// Widgets: imgIcon, laCaption, btOption0..n-1, btCancel, cbOption.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;

// Added to the result when the check box was checked.
inline constexpr int SelectionOptionChecked = 256;

class TSelectionDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectionDialog(QWidget* Parent = nullptr);
  // Option: the check box's caption (none when empty); CancelText: the
  // cancel button's caption ("Cancel" when empty). The cancel button has
  // the focus.
  void Setup(const QString& Title, const QString& Caption, const QStringList& Buttons, const QString& Option,
             const QString& CancelText);
  // The index of the pressed button, plus SelectionOptionChecked when the
  // check box is checked; -1 for Cancel, Esc or the close box.
  int Result() const { return FResult; }

private:
  QLabel* FCaption;
  QCheckBox* FOption;
  int FResult = -1;
};
