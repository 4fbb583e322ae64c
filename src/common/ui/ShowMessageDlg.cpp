/*
 * Builds the program's message window. TShowMsgDialog has three buttons whose captions, icons and
 * modal results come from a per-type table; it sizes itself from its text using design sizes
 * scaled for the target screen and places itself at a position or centred. Execute runs Prepare
 * (timer, type, text, screen, size, placement) and then exec, and records itself in ShownMessage
 * while open, restoring the previous entry afterwards. A self-closing window starts its
 * single-shot timer when shown. The free functions create a dialog for each call and turn its
 * modal result into their return value.
 */
#include "common/ui/ShowMessageDlg.h"

#include "common/ui/WindowPlacement.h"
#include "common/base/Translate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// Set only while Execute runs; the QPointer clears itself if the dialog is deleted.
QPointer<TShowMsgDialog> ShownMessage;

QString TrD(const char* Text) { return QString::fromStdString(TrDialogs(Text)); }

enum TGlyph { glClose, glCancel, glYes, glNo, glRetry };
enum TIcon { icWarning, icError, icInformation, icQuestion };

// Any unknown glyph gets the close pixmap.
QStyle::StandardPixmap GlyphPixmap(int Glyph) {
  switch (Glyph) {
    case glCancel: return QStyle::SP_DialogCancelButton;
    case glYes: return QStyle::SP_DialogYesButton;
    case glNo: return QStyle::SP_DialogNoButton;
    case glRetry: return QStyle::SP_BrowserReload;
    default: return QStyle::SP_DialogCloseButton;
  }
}

// The caption, icon and buttons of each dialog type. A button without a
// caption is hidden; it is the default one when the caller's default is
// DefaultFor (dfAlways: always, dfNever: never).
constexpr int dfAlways = -1, dfNever = -2;
struct TButtonSpec {
  const char* Caption;
  int Glyph;
  int Result;
  int DefaultFor;
};
// Left, Center and Close are the buttons from left to right; Close's result is also the one
// returned for Esc and the close box.
struct TTypeSpec {
  const char* Caption;
  TIcon Icon;
  TButtonSpec Left, Center, Close;
};

// The rows of specs follow the values of TMsgDialogType; a value beyond the table falls back to
// the first row.
const TTypeSpec& TypeSpec(TMsgDialogType Type) {
  // A spec without caption hides its button and is never the default.
  constexpr TButtonSpec none{nullptr, glClose, mrNone, dfNever};
  constexpr TButtonSpec close{N_("&Close"), glClose, mrCancel, dfAlways};
  constexpr TButtonSpec cancel{N_("Cancel"), glCancel, mrCancel, dfNever};
  // Yes is the default only when the caller asks for mbYes, No only for mbNo.
  constexpr TButtonSpec yes{N_("&Yes"), glYes, mrYes, mbYes};
  constexpr TButtonSpec no{N_("&No"), glNo, mrNo, mbNo};
  static const TTypeSpec specs[] = {
      {N_("Information"), icInformation, none, none, close},                          // mdtInformation
      {N_("Warning"), icWarning, none, none, close},                                  // mdtWarning
      {N_("Error"), icError, none, none, close},                                      // mdtError
      {N_("Confirm"), icQuestion, none, yes, no},                                     // mdtConfirm
      {N_("Error"), icError, none, {N_("&Yes"), glYes, mrOk, mbYes}, cancel},         // mdtConfirmError
      {N_("Error"), icError, none, {N_("&Retry"), glRetry, mrRetry, mbRetry}, cancel},  // mdtConfirmRetry
      {N_("Confirm"), icQuestion, none, yes, cancel},                                 // mdtConfirmCancel
      {N_("Confirm"), icQuestion, yes, no, cancel},                                   // mdtConfirmYesNo
      {N_("Information"), icInformation, none, none, close},                          // mdtCustom
  };
  // The enum value is converted to size_t before the bounds check.
  const size_t i = static_cast<size_t>(Type);
  return i < std::size(specs) ? specs[i] : specs[0];
}

QStyle::StandardPixmap IconPixmap(TIcon Icon) {
  switch (Icon) {
    case icWarning: return QStyle::SP_MessageBoxWarning;
    case icError: return QStyle::SP_MessageBoxCritical;
    case icQuestion: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

// Engine texts separate lines with CR LF, window texts with LF.
QString WithLineFeeds(const QString& Text) {
  // Only CR LF pairs are replaced; a lone CR stays in the text.
  QString out = Text;
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out;
}

// Design sizes at 96 dpi.
constexpr int IconLeft = 5, TextLeft = 45, TextTop = 15, IconSize = 32, Margin = 10;
// Button widths and height, also at 96 dpi.
constexpr int LeftWidth = 87, CenterWidth = 87, CloseWidth = 112, ButtonHeight = 32, ButtonGap = 6;
constexpr int ScreenMargin = 20;

// The screen the window is built for: the one of the position, or for a
// centred window the one AMonitor names.
QScreen* TargetScreen(QPoint APos, TDefaultMonitor AMonitor, const QWidget* Self) {
  // An explicit position needs both coordinates non-negative; it picks the screen nearest to that
  // point.
  if (APos.x() >= 0 && APos.y() >= 0) return NearestScreen(APos);
  QScreen* primary = QGuiApplication::primaryScreen();
  if (AMonitor == dmPrimary) return primary;
  if (AMonitor == dmActiveForm) {
    QWidget* active = QApplication::activeWindow();
    // The dialog itself does not count as the active form; then the main window's screen is used,
    // and the primary one when there is no main window.
    if (active && active != Self) return active->screen();
  }
  QWidget* main = MainFormWindow();
  return main ? main->screen() : primary;
}

}  // namespace

TShowMsgDialog* ShownMessageWindow() { return ShownMessage.data(); }

TShowMsgDialog::TShowMsgDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("ShowMsgDialog");
  imgIcon = new QLabel(this);
  imgIcon->setObjectName("imgIcon");
  stInfo = new QLabel(this);
  stInfo->setObjectName("stInfo");
  stInfo->setTextFormat(Qt::PlainText);
  stInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Strong focus lets Prepare put the focus on the text, so no button starts with it.
  stInfo->setFocusPolicy(Qt::StrongFocus);
  // Selectable with the mouse only: keyboard selection would show a blinking caret.
  stInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btLeft = new QPushButton(this);
  btLeft->setObjectName("btLeft");
  btCenter = new QPushButton(this);
  btCenter->setObjectName("btCenter");
  btClose = new QPushButton(this);
  btClose->setObjectName("btClose");
  // The interval set here is replaced by Prepare before the window is shown.
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setSingleShot(true);
  Timer->setInterval(5000);
  connect(Timer, &QTimer::timeout, this, [this] { done(mrCancel); });

  // A window without buttons keeps the room of btClose, so its height
  // follows the same rule as the others.
  QSizePolicy keep = btClose->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  btClose->setSizePolicy(keep);

  auto* textRow = new QHBoxLayout;
  textRow->setSpacing(0);
  // The two spacings are items 0 and 2 of textRow; ApplySize resizes them so the icon starts at
  // IconLeft and the text at TextLeft.
  textRow->addSpacing(0);
  textRow->addWidget(imgIcon, 0, Qt::AlignTop);
  textRow->addSpacing(0);
  textRow->addWidget(stInfo, 0, Qt::AlignTop);
  auto* buttonRow = new QHBoxLayout;
  // The stretch pushes the buttons to the right edge.
  buttonRow->addStretch(1);
  for (QPushButton* b : {btLeft, btCenter, btClose}) {
    b->setAutoDefault(false);
    buttonRow->addWidget(b);
    // Each button closes the window with the result that SetButton stored in its ModalResult
    // property.
    connect(b, &QPushButton::clicked, this, [this, b] { done(b->property("ModalResult").toInt()); });
  }
  auto* outer = new QVBoxLayout(this);
  // With a fixed size constraint the window takes the size of its layout, so the fixed sizes set
  // in ApplySize decide it.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  outer->addLayout(textRow);
  outer->addLayout(buttonRow);

  // Every child gets the filter, so key presses reach eventFilter whichever widget has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
}

void TShowMsgDialog::SetButton(QPushButton* Button, const char* Caption, int Glyph, int Result) {
  // Caption is the untranslated text from the table, translated here at run time.
  Button->setText(TrD(Caption));
  Button->setIcon(style()->standardIcon(GlyphPixmap(Glyph), nullptr, Button));
  Button->setProperty("ModalResult", Result);
  // Showing the button again undoes a hide from an earlier ApplyType.
  Button->setVisible(true);
}

void TShowMsgDialog::ApplyType(TMsgDialogType DlgType, TMsgDlgBtn DefaultButton) {
  const TTypeSpec& spec = TypeSpec(DlgType);
  const std::pair<QPushButton*, const TButtonSpec*> buttons[] = {
      {btLeft, &spec.Left}, {btCenter, &spec.Center}, {btClose, &spec.Close}};
  for (const auto& [button, b] : buttons) {
    if (b->Caption)
      SetButton(button, b->Caption, b->Glyph, b->Result);
    else
      button->hide();
    // DefaultFor is compared with the caller's DefaultButton: mdtConfirm with mbNo makes No the
    // default button.
    button->setDefault(b->DefaultFor == dfAlways || b->DefaultFor == DefaultButton);
  }
  const char* caption = spec.Caption;
  const TIcon icon = spec.Icon;
  // A self-closing window is titled Information whatever its type, so Prepare must set FRunTimer
  // before this call.
  setWindowTitle(TrD(FRunTimer ? N_("Information") : caption));
  // A custom message shows no icon and no buttons, but btClose keeps its room because its size is
  // retained when hidden.
  if (DlgType == mdtCustom) {
    btClose->hide();
    btClose->setDefault(false);
    imgIcon->hide();
    imgIcon->clear();
  } else {
    imgIcon->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(imgIcon->size()));
    imgIcon->show();
  }
  // Read after SetButton has set the property, so a hidden Close still supplies it: mdtConfirm
  // gives mrNo, mdtCustom mrCancel.
  FCloseResult = btClose->property("ModalResult").toInt();
}

void TShowMsgDialog::ApplySize(const QString& Text, TMsgDialogType DlgType, const QScreen* Screen) {
  const int m = ScaledPixels(Margin, Screen);
  const int left = ScaledPixels(TextLeft, Screen), top = ScaledPixels(TextTop, Screen);
  const int iconLeft = ScaledPixels(IconLeft, Screen), iconSize = ScaledPixels(IconSize, Screen);
  const int buttonHeight = ScaledPixels(ButtonHeight, Screen);

  imgIcon->setFixedSize(iconSize, iconSize);
  // A translated caption wider than the design keeps its whole text.
  const auto sizeButton = [&](QPushButton* b, int width96) {
    // A button is never narrower than its design width, nor narrower than its own size hint.
    b->setFixedSize(std::max(ScaledPixels(width96, Screen), b->sizeHint().width()), buttonHeight);
  };
  sizeButton(btLeft, LeftWidth);
  sizeButton(btCenter, CenterWidth);
  sizeButton(btClose, CloseWidth);

  // The text area is at least as wide as the visible buttons; btLeft counts only for
  // mdtConfirmYesNo, the only type that shows it.
  int wb = btCenter->width() + btClose->width();
  if (DlgType == mdtConfirmYesNo) wb += btLeft->width();
  // The text area is at least as tall as the icon below the top margin, or twice the top margin
  // when there is no icon.
  const int hMin = DlgType == mdtCustom ? 2 * top : top + iconSize;

  const QFontMetrics fm = stInfo->fontMetrics();
  const QStringList lines = Text.split(u'\n');
  int wt = 0;
  for (const QString& line : lines) wt = std::max(wt, fm.horizontalAdvance(line));
  // One "X" height per line; a font with leading needs it between lines.
  int ht = static_cast<int>(lines.size()) * fm.height() + static_cast<int>(lines.size() - 1) * std::max(0, fm.leading());

  // A line wider than the screen wraps instead of pushing the window off it.
  const int maxWidth = Screen ? Screen->availableGeometry().width() - 2 * top - left - 2 * ScaledPixels(ScreenMargin, Screen)
                              : wt;
  // Without a screen maxWidth equals wt, so the text never wraps; it also never wraps when the
  // screen leaves no more room than the buttons need.
  const bool wrap = wt > maxWidth && maxWidth > wb;
  stInfo->setWordWrap(wrap);
  if (wrap) {
    wt = maxWidth;
    // A very tall rectangle lets boundingRect measure the full height of the wrapped text.
    ht = std::max(ht, fm.boundingRect(QRect(0, 0, wt, 1 << 20), Qt::TextWordWrap, Text).height());
  }
  const int w = std::max(wt, wb), h = std::max(ht, hMin);
  stInfo->setFixedSize(w, h);

  auto* outer = static_cast<QVBoxLayout*>(layout());
  auto* textRow = static_cast<QHBoxLayout*>(outer->itemAt(0)->layout());
  auto* buttonRow = static_cast<QHBoxLayout*>(outer->itemAt(1)->layout());
  // Client height = h + 3m + button height.
  outer->setContentsMargins(0, top, 0, std::max(0, 2 * m - top));
  outer->setSpacing(m);
  // Client width = 2 * top + left + w, the text starting at left.
  textRow->setContentsMargins(0, 0, 2 * top, 0);
  textRow->itemAt(0)->spacerItem()->changeSize(iconLeft, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  // With the icon shown, the gap at 96 dpi is 45 - 5 - 32 = 8; without the icon it is 40, so the
  // text still starts at TextLeft.
  const int gap = left - iconLeft - (imgIcon->isHidden() ? 0 : iconSize);
  textRow->itemAt(2)->spacerItem()->changeSize(gap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  textRow->invalidate();
  buttonRow->setContentsMargins(0, 0, m, 0);
  buttonRow->setSpacing(ScaledPixels(ButtonGap, Screen));
  // Activating the layout applies the new sizes before the window is placed.
  outer->activate();
}

void TShowMsgDialog::Place(QPoint APos, TDefaultMonitor AMonitor) {
  // An explicit position is passed on to PlaceWindow as it stands.
  if (APos.x() >= 0 && APos.y() >= 0) {
    PlaceWindow(this, APos, false);
    return;
  }
  QWidget* main = MainFormWindow();
  QScreen* screen = TargetScreen(APos, AMonitor, this);
  // A centred message goes over the main window when that window is on the target screen,
  // otherwise to the centre of the screen.
  if (main && main != this && main->screen() == screen)
    PlaceWindow(this, APos, false);
  else
    CenterOnScreen(this, screen);
}

void TShowMsgDialog::Prepare(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
                             TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor) {
  // Only a custom message or a positive Delay closes by itself.
  FRunTimer = DlgType == mdtCustom || Delay > 0;
  // Delay is in seconds; without it the time grows with the text, at 120 ms per character plus 2
  // s, so 50 characters give 8000 ms. The result is capped at the int maximum.
  const qint64 interval = Delay > 0 ? qint64(Delay) * 1000 : qint64(AHint.size()) * 120 + 2000;
  Timer->setInterval(static_cast<int>(std::min<qint64>(interval, std::numeric_limits<int>::max())));
  ApplyType(DlgType, DefaultButton);
  const QString text = WithLineFeeds(AHint);
  stInfo->setText(text);
  QScreen* screen = TargetScreen(APos, AMonitor, this);
  // Setting the screen first makes the window open on the screen that ApplySize scales for.
  if (screen) setScreen(screen);
  ApplySize(text, DlgType, screen);
  Place(APos, AMonitor);
  stInfo->setFocus();
}

int TShowMsgDialog::Execute(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
                            TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor) {
  // An empty text shows nothing and returns mrNone.
  if (AHint.isEmpty()) return mrNone;
  Prepare(APos, AHint, Delay, DlgType, DefaultButton, AMonitor);
  // The dialog can be deleted while exec runs, so the timer is touched afterwards only if it still
  // exists.
  QPointer<TShowMsgDialog> self(this);
  // The previous entry is restored afterwards, so nested messages unwind in order.
  QPointer<TShowMsgDialog> previous = ShownMessage;
  ShownMessage = this;
  const int result = exec();
  if (self) Timer->stop();
  ShownMessage = previous;
  return result;
}

bool TShowMsgDialog::RunTimer() const { return FRunTimer; }

int TShowMsgDialog::TimerInterval() const { return Timer->interval(); }

// Esc and the close box return the Close button's result instead of the usual rejected code.
void TShowMsgDialog::reject() { done(FCloseResult); }

bool TShowMsgDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter reacts only while the window is shown.
  if (event->type() == QEvent::KeyPress && isVisible()) {
    // A self-closing window goes on any key; F11 closes every message, so
    // the key that asked for field help also dismisses it.
    if (FRunTimer || static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
      done(mrCancel);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TShowMsgDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The timer starts when the window appears, so the delay counts from then; hideEvent stops it
  // again.
  if (FRunTimer) Timer->start();
}

void TShowMsgDialog::hideEvent(QHideEvent* event) {
  Timer->stop();
  QDialog::hideEvent(event);
}

int ShowMessageWindow(QPoint APos, const QString& AHint, int Delay, TDefaultMonitor AMonitor,
                      TMsgDlgBtn DefaultButton, TMsgDialogType DlgType) {
  if (AHint.isEmpty()) return mrNone;
  // The same parent rule as DialogParent: the active modal widget, else the active window.
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  // The QPointer becomes null if the dialog was destroyed along with its parent, so the delete
  // below then deletes nullptr.
  QPointer<TShowMsgDialog> dialog = new TShowMsgDialog(parent);
  const int result = dialog->Execute(APos, AHint, Delay, DlgType, DefaultButton, AMonitor);
  delete dialog.data();
  return result;
}

int ShowMessageText(const QString& Text, TMsgDialogType DlgType) {
  return ShowMessageWindow(DefaultMsgPos, Text, 0, dmActiveForm, mbYes, DlgType);
}

int ShowErrorText(const QString& Text, int Delay) {
  return ShowMessageWindow(DefaultMsgPos, Text, Delay, dmActiveForm, mbYes, mdtError);
}

int ShowErrorAt(QPoint Pos, const QString& Text, TDefaultMonitor AMonitor) {
  return ShowMessageWindow(Pos, Text, 0, AMonitor, mbYes, mdtError);
}

int ShowInfoText(const QString& Text, int Delay) {
  return ShowMessageWindow(DefaultMsgPos, Text, Delay, dmActiveForm, mbYes, mdtInformation);
}

int ShowInfoAt(QPoint Pos, const QString& Text, TDefaultMonitor AMonitor) {
  return ShowMessageWindow(Pos, Text, 0, AMonitor, mbYes, mdtInformation);
}

bool ConfirmText(const QString& Text) {
  // True only for Yes; No, Esc and the close box give mrNo.
  return ShowMessageWindow(DefaultMsgPos, Text, 0, dmActiveForm, mbYes, mdtConfirm) == mrYes;
}

bool ConfirmAt(QPoint Pos, const QString& Text, TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor) {
  return ShowMessageWindow(Pos, Text, 0, AMonitor, DefaultButton, mdtConfirm) == mrYes;
}

int ConfirmCancelAt(QPoint Pos, const QString& Text, TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor) {
  // Returns the raw result: mrYes, mrNo, or mrCancel for Cancel, Esc and the close box.
  return ShowMessageWindow(Pos, Text, 0, AMonitor, DefaultButton, mdtConfirmYesNo);
}

bool ConfirmRetryText(const QString& Text) {
  // True only for Retry; Cancel, Esc and the close box give mrCancel.
  return ShowMessageWindow(DefaultMsgPos, Text, 0, dmActiveForm, mbYes, mdtConfirmRetry) == mrRetry;
}
