#pragma once
// "Settings for file comparison by timestamp": the tolerance in seconds and
// whether a difference of one hour counts as equal.
#include <QDialog>
#include <QPoint>

class TTimeCompareDialog : public QDialog {
  Q_OBJECT
public:
  explicit TTimeCompareDialog(QWidget* Parent = nullptr);
  // True with OK; DeltaTime and DstIgnore then hold the new values.
  bool Execute(QPoint Pos, int& DeltaTime, bool& DstIgnore);
};
