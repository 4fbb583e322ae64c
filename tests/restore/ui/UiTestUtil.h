#pragma once
// Helpers of the AvRestore window tests: waiting with event processing,
// answering modal dialogs as they appear, reading texts of dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

// Readable failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// Processes events until Pred holds or Ms have passed; Pred's last value.
inline bool WaitFor(const std::function<bool()>& Pred, int Ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!Pred()) {
    if (t.elapsed() > Ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// Every text a dialog shows in labels, text fields and lists, one per line.
inline QString DialogText(const QWidget* Dialog) {
  QStringList parts;
  for (const QLabel* l : Dialog->findChildren<QLabel*>())
    if (!l->text().isEmpty()) parts << l->text();
  for (const QPlainTextEdit* e : Dialog->findChildren<QPlainTextEdit*>()) parts << e->toPlainText();
  for (const QTextEdit* e : Dialog->findChildren<QTextEdit*>()) parts << e->toPlainText();
  for (const QListWidget* l : Dialog->findChildren<QListWidget*>())
    for (int i = 0; i < l->count(); ++i) parts << l->item(i)->text();
  return parts.join("\n");
}

// Clicks the button captioned one of Captions (ampersands ignored); else
// ends the dialog with Code.
inline void ClickOrDone(QWidget* Dialog, const QStringList& Captions, int Code) {
  for (QAbstractButton* b : Dialog->findChildren<QAbstractButton*>()) {
    QString text = b->text();
    text.remove('&');
    if (b->isVisible() && Captions.contains(text, Qt::CaseInsensitive)) {
      b->click();
      return;
    }
  }
  if (auto* d = qobject_cast<QDialog*>(Dialog)) d->done(Code);
}

// Answers modal dialogs in the order they appear. A dialog nobody expected
// is recorded and rejected, so a test never hangs on it.
class TModalAnswers : public QObject {
public:
  using THandler = std::function<void(QWidget* Dialog)>;
  TModalAnswers() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    FTimer.start();
  }
  void Expect(THandler Handler) { FQueue.push_back(std::move(Handler)); }
  // Answers with the Yes / No / OK button.
  void Yes() { Expect([](QWidget* d) { ClickOrDone(d, {"Yes"}, 6); }); }
  void No() { Expect([](QWidget* d) { ClickOrDone(d, {"No"}, 7); }); }
  void Ok() { Expect([](QWidget* d) { ClickOrDone(d, {"OK"}, 1); }); }
  size_t Pending() const { return FQueue.size(); }
  // Texts of the dialogs seen, in order; unexpected ones start with "UNEXPECTED: ".
  QStringList Seen;
  std::vector<QString> Classes;

private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->property("answered").toBool() || !modal->isVisible()) return;
    modal->setProperty("answered", true);
    // A dialog shown again (the same object) is a new question.
    modal->installEventFilter(this);
    const QString text = DialogText(modal);
    Classes.push_back(modal->metaObject()->className());
    if (FQueue.empty()) {
      Seen << "UNEXPECTED: " + text;
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      return;
    }
    Seen << text;
    THandler handler = std::move(FQueue.front());
    FQueue.pop_front();
    handler(modal);
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Hide) Watched->setProperty("answered", false);
    return false;
  }
  QTimer FTimer;
  std::deque<THandler> FQueue;
};
