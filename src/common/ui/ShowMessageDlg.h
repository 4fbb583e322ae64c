#pragma once
// The message window every tool reports through: errors, warnings,
// information, Yes/No questions and the F11 field help. One window exists
// only while one message is shown; everything runs on the GUI thread.
#include <QDialog>
#include <QPoint>
#include <QString>

class QLabel;
class QPushButton;
class QScreen;
class QTimer;

enum TMsgDialogType {
  mdtInformation, mdtWarning, mdtError, mdtConfirm, mdtConfirmError,
  mdtConfirmRetry, mdtConfirmCancel, mdtConfirmYesNo, mdtCustom
};

// Modal results of the buttons (0: no button).
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrYes = 6, mrNo = 7 };

// Which button is the default; only Yes, No and Retry have an effect.
enum TMsgDlgBtn { mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3, mbAbort = 4, mbRetry = 5 };

// The monitor a centred window is shown on.
enum TDefaultMonitor { dmDesktop = 0, dmPrimary = 1, dmMainForm = 2, dmActiveForm = 3 };

// (-1, -1): centred on the main window.
inline const QPoint DefaultMsgPos(-1, -1);

class TShowMsgDialog : public QDialog {
  Q_OBJECT
public:
  explicit TShowMsgDialog(QWidget* parent = nullptr);
  // Builds the window for AHint, shows it modally and returns the result of
  // the button that closed it (Cancel for the timer, a key in a self-closing
  // window, F11 or the close box); 0 without a window for an empty text.
  int Execute(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
              TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor);
  // Builds the window for AHint (texts, buttons, size and place) without
  // showing it; Execute runs it afterwards.
  void Prepare(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
               TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor);
  // The window closes itself, after TimerInterval() ms.
  bool RunTimer() const;
  int TimerInterval() const;
  // The result of btClose, which Esc and the close box give too.
  int CloseResult() const { return FCloseResult; }

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void SetButton(QPushButton* Button, const char* Caption, int Glyph, int Result);
  void ApplyType(TMsgDialogType DlgType, TMsgDlgBtn DefaultButton);
  void ApplySize(const QString& Text, TMsgDialogType DlgType, const QScreen* Screen);
  void Place(QPoint APos, TDefaultMonitor AMonitor);

  QLabel* imgIcon;
  QLabel* stInfo;
  QPushButton* btLeft;
  QPushButton* btCenter;
  QPushButton* btClose;
  QTimer* Timer;
  bool FRunTimer = false;
  int FCloseResult = mrCancel;
};

// The message window being shown, null when there is none.
TShowMsgDialog* ShownMessageWindow();

int ShowMessageWindow(QPoint APos, const QString& AHint, int Delay, TDefaultMonitor AMonitor,
                      TMsgDlgBtn DefaultButton, TMsgDialogType DlgType);

int ShowMessageText(const QString& Text, TMsgDialogType DlgType);
int ShowErrorText(const QString& Text, int Delay = 0);
int ShowErrorAt(QPoint Pos, const QString& Text, TDefaultMonitor AMonitor = dmActiveForm);
int ShowInfoText(const QString& Text, int Delay = 0);
int ShowInfoAt(QPoint Pos, const QString& Text, TDefaultMonitor AMonitor = dmActiveForm);
bool ConfirmText(const QString& Text);
bool ConfirmAt(QPoint Pos, const QString& Text, TMsgDlgBtn DefaultButton = mbYes,
               TDefaultMonitor AMonitor = dmActiveForm);
// mrYes, mrNo or mrCancel.
int ConfirmCancelAt(QPoint Pos, const QString& Text, TMsgDlgBtn DefaultButton = mbYes,
                    TDefaultMonitor AMonitor = dmActiveForm);
bool ConfirmRetryText(const QString& Text);
