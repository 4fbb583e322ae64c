#pragma once
// "Subsequent action": the errors after which the subsequent action (log
// off, shut down, ...) is skipped, as the /erractions mask.
#include <QDialog>

class QCheckBox;
class QGroupBox;

class TErrorActionDialog : public QDialog {
  Q_OBJECT
public:
  explicit TErrorActionDialog(QWidget* Parent = nullptr);
  // ActionText names the subsequent action in the group caption. True with
  // OK; Mask then holds the checked bits.
  bool Execute(const QString& ActionText, int& Mask);

private:
  QGroupBox* FGroup;
  QCheckBox* FBoxes[5];
};
