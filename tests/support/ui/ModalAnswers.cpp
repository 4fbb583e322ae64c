/*
 * Answers modal windows from a queue of handlers. The constructor installs an application-wide
 * event filter and makes this object the active answerer, remembering the previous one; the
 * destructor restores it. eventFilter stamps each newly shown modal window with a show count and
 * queues Answer, which runs the next handler, else Otherwise, else closes the window. After a
 * handler, FailIfOpen is queued, and if that same showing is still open it arms a timer that fails
 * the test and closes it. The stamp lets each check tell a window shown again from the showing it
 * was queued for.
 */
#include "support/ui/ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {
// The innermost live answerer. Nested instances form a stack through FOuter, so only the newest
// one acts in eventFilter.
TModalAnswers* Active = nullptr;
const char* ShowingProperty = "modalAnswersShowing";
// Only a hang is turned into a failure; an answer that closes its window
// later (a timer it started) is far quicker than this.
constexpr int OpenAfterAnswerMs = 20000;
}  // namespace

QString DialogText(const QWidget* Dialog) {
  QStringList parts;
  for (const QLabel* l : Dialog->findChildren<QLabel*>())
    if (!l->text().isEmpty()) parts << l->text();
  for (const QPlainTextEdit* e : Dialog->findChildren<QPlainTextEdit*>()) parts << e->toPlainText();
  for (const QTextEdit* e : Dialog->findChildren<QTextEdit*>()) parts << e->toPlainText();
  for (const QListWidget* l : Dialog->findChildren<QListWidget*>())
    for (int i = 0; i < l->count(); ++i) parts << l->item(i)->text();
  return parts.join("\n");
}

void ClickOrDone(QWidget* Dialog, const QStringList& Captions, int Code) {
  for (QAbstractButton* b : Dialog->findChildren<QAbstractButton*>()) {
    QString text = b->text();
    text.remove('&');
    if (b->isVisible() && Captions.contains(text, Qt::CaseInsensitive)) {
      b->click();
      return;
    }
  }
  if (auto* d = qobject_cast<QDialog*>(Dialog)) d->done(Code);
  else Dialog->close();
}

void CloseWindow(QWidget* Window) {
  if (auto* d = qobject_cast<QDialog*>(Window)) d->reject();
  else Window->close();
}

TModalAnswers::TModalAnswers() : FOuter(Active) {
  Active = this;
  qApp->installEventFilter(this);
}

TModalAnswers::~TModalAnswers() {
  qApp->removeEventFilter(this);
  Active = FOuter;
  if (!FQueue.empty()) ADD_FAILURE() << FQueue.size() << " expected modal window(s) did not appear";
}

void TModalAnswers::Expect(THandler Handler) { FQueue.push_back(std::move(Handler)); }
void TModalAnswers::Yes(QStringList* Texts) { Click("Yes", 6, Texts); }
void TModalAnswers::No(QStringList* Texts) { Click("No", 7, Texts); }
void TModalAnswers::Ok(QStringList* Texts) { Click("OK", 1, Texts); }

void TModalAnswers::Click(const QString& Caption, int Code, QStringList* Texts) {
  Expect([Caption, Code, Texts](QWidget* d) {
    if (Texts) *Texts << DialogText(d);
    ClickOrDone(d, {Caption}, Code);
  });
}

bool TModalAnswers::eventFilter(QObject* Watched, QEvent* Event) {
  // Spontaneous show events come from the window system rather than from the program's own show(),
  // so they are not counted as new questions.
  if (this != Active || Event->type() != QEvent::Show || Event->spontaneous() || !Watched->isWidgetType())
    return false;
  auto* w = static_cast<QWidget*>(Watched);
  if (!w->isWindow() || !w->isModal()) return false;
  // Pre-increment makes the first showing 1, so a window that was never stamped reads 0 and cannot
  // match.
  const unsigned showing = ++FShown;
  w->setProperty(ShowingProperty, showing);
  // Queued: the answer runs in the window's own event loop, which starts
  // right after it was shown.
  QPointer<QWidget> window(w);
  QMetaObject::invokeMethod(this, [this, window, showing] { Answer(window, showing); }, Qt::QueuedConnection);
  return false;
}

void TModalAnswers::Answer(QPointer<QWidget> Window, unsigned Showing) {
  // A stale call: the window was destroyed, hidden, or shown again with a newer stamp before the
  // queued answer ran.
  if (!Window || !Window->isVisible() || Window->property(ShowingProperty).toUInt() != Showing) {
    ADD_FAILURE() << "a modal window closed before it was answered";
    return;
  }
  const QString text = DialogText(Window);
  // Recorded for every window, expected or not, so Answered counts unexpected ones too.
  Classes.push_back(Window->metaObject()->className());
  THandler handler;
  if (!FQueue.empty()) {
    Seen << text;
    handler = std::move(FQueue.front());
    FQueue.pop_front();
  } else if (Otherwise) {
    Seen << text;
    handler = Otherwise;
  } else {
    Seen << "UNEXPECTED: " + text;
    CloseWindow(Window);
    return;
  }
  handler(Window);
  // Checked after what the answer itself queued (a click, an accept).
  QMetaObject::invokeMethod(this, [this, Window, Showing] { FailIfOpen(Window, Showing); }, Qt::QueuedConnection);
}

void TModalAnswers::FailIfOpen(QPointer<QWidget> Window, unsigned Showing) {
  // The same three-part check as in Answer: a window already closed or shown again needs no watch.
  if (!Window || !Window->isVisible() || Window->property(ShowingProperty).toUInt() != Showing) return;
  QTimer::singleShot(OpenAfterAnswerMs, this, [Window, Showing] {
    if (!Window || !Window->isVisible() || Window->property(ShowingProperty).toUInt() != Showing) return;
    ADD_FAILURE() << "the answer left " << Window->metaObject()->className() << " open";
    CloseWindow(Window);
  });
}
