#pragma once
// The status window of long scans (caption "Status"): a status line, an
// info line, a bar (moving or a value) and an optional "Cancel" button.
// Non-modal; lives as long as its main window; closing it hides it.
// Widgets: lbStatus, lbInfo, pbStatus (a TMovingBar), btCancel.
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TMovingBar;

class TStatusWindow : public QWidget {
  Q_OBJECT
public:
  explicit TStatusWindow(QWidget* parent = nullptr);
  // Interval >= 1: a moving bar stepping every Interval ms; < 0: a normal
  // bar at 0; 0: no bar. Clears Stopped.
  void ShowStatus(QPoint Pos, const QString& Title, int Interval, bool WithStop, const QString& Status);
  void SetStatus(const QString& Text);  // shortened as a path to the bar's width
  void SetInfo(const QString& Text);
  void SetProgress(int Value);          // clamped to the bar's range
  void SetRange(int Min, int Max);
  bool Stopped() const { return FStopped; }
  void HideStatus();

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void SetLine(QLabel* Label, const QString& Text);

  bool FStopped = false;
  QLabel* FStatus = nullptr;
  QLabel* FInfo = nullptr;
  TMovingBar* FBar = nullptr;
  QPushButton* FCancel = nullptr;
};
