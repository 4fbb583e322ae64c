#pragma once
// "Settings for file comparison by timestamp": the tolerance in seconds and
// whether a difference of one hour counts as equal.
#include <QDialog>
#include <QPoint>

class QCheckBox;
class TRangeEdit;

class TTimeCompareDialog : public QDialog {
  Q_OBJECT
public:
  // The tolerance the field accepts, in seconds.
  static constexpr int MinTimeDiff = 1;
  static constexpr int MaxTimeDiff = 7200;

  explicit TTimeCompareDialog(QWidget* Parent = nullptr);
  // Pos: the top-left corner on the screen (kept inside the work area); a
  // negative coordinate centres the dialog on the screen. True with OK;
  // DeltaTime and DstIgnore then hold the new values, otherwise they are
  // left alone.
  bool Execute(QPoint Pos, int& DeltaTime, bool& DstIgnore);

private:
  TRangeEdit* FTimeDiff;
  QCheckBox* FDstIgnore;
};
