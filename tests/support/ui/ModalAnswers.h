#pragma once
// Answers modal windows in the order they are shown. An event filter on the
// application sees each modal window being shown and runs the next expected
// answer from that window's own event loop, so an answer never races the
// window (nothing polls). A window nobody expected is noted in Seen and
// rejected, or given to Otherwise when that is set. An answer that leaves
// its window open fails the test and the window is closed; answers still
// expected when the object ends fail the test. Only the answerer made last
// answers while it lives.
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

// Every text a window shows in labels, text fields and lists, one per line.
QString DialogText(const QWidget* Dialog);

// Clicks the visible button captioned one of Captions (ampersands and case
// ignored); else ends the dialog with Code, or closes the window.
void ClickOrDone(QWidget* Dialog, const QStringList& Captions, int Code);

// Closes a window the way its close box does.
void CloseWindow(QWidget* Window);

class TModalAnswers : public QObject {
public:
  using THandler = std::function<void(QWidget* Window)>;
  TModalAnswers();
  ~TModalAnswers() override;

  void Expect(THandler Handler);
  // The answer for a window of class T; another class fails the test.
  template <class T>
  void ExpectOf(std::function<void(T*)> Handler) {
    Expect([Handler = std::move(Handler)](QWidget* w) {
      T* t = qobject_cast<T*>(w);
      if (!t) {
        ADD_FAILURE() << "a " << w->metaObject()->className() << " appeared instead";
        return;
      }
      Handler(t);
    });
  }
  // The Yes / No / OK button (else the dialog ends with the matching code);
  // the window's texts are appended to Texts when given.
  void Yes(QStringList* Texts = nullptr);
  void No(QStringList* Texts = nullptr);
  void Ok(QStringList* Texts = nullptr);
  size_t Pending() const { return FQueue.size(); }
  // Windows answered so far, expected or not.
  int Answered() const { return int(Classes.size()); }

  // Handles windows beyond those expected (their texts go to Seen as they are).
  THandler Otherwise;
  // Texts of the windows shown, in order; unexpected ones begin with "UNEXPECTED: ".
  QStringList Seen;
  std::vector<QString> Classes;

private:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void Answer(QPointer<QWidget> Window, unsigned Showing);
  void FailIfOpen(QPointer<QWidget> Window, unsigned Showing);
  void Click(const QString& Caption, int Code, QStringList* Texts);

  std::deque<THandler> FQueue;
  TModalAnswers* FOuter = nullptr;
  // Counts the times a window is shown: a window shown again is a new question.
  unsigned FShown = 0;
};
