#pragma once
// A progress bar that can show a block sliding through it, one step per
// timer tick, for work whose length is unknown.
#include <QProgressBar>

class QTimer;

class TMovingBar : public QProgressBar {
  Q_OBJECT
public:
  explicit TMovingBar(QWidget* parent = nullptr);
  void StartMoving(int IntervalMs);
  void StopMoving();
  bool Moving() const;
  int Interval() const;
  int Steps() const { return FSteps; }

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QTimer* FTimer = nullptr;
  int FSteps = 0;
};
