// main() of the window tests: one QApplication for every case, offscreen
// unless the caller chose a platform (the Xvfb runs choose xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {
// A modal window that no test answers would hang the run until CTest's
// timeout; after a while it is rejected and the case fails with its title.
constexpr qint64 UnansweredModalMs = 20000;

void WatchModalWindows(QApplication& app) {
  auto* timer = new QTimer(&app);
  auto* since = new QElapsedTimer;
  auto* seen = new QPointer<QWidget>;
  QObject::connect(timer, &QTimer::timeout, [since, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal != seen->data()) {
      *seen = modal;
      since->start();
      return;
    }
    if (since->elapsed() < UnansweredModalMs) return;
    const QString what = QString::fromLatin1(modal->metaObject()->className()) + " \"" + modal->windowTitle() + "\"";
    std::fprintf(stderr, "unanswered modal window %s: rejected\n", what.toLocal8Bit().constData());
    ADD_FAILURE() << "unanswered modal window " << what.toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    since->start();
  });
  timer->start(1000);
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  WatchModalWindows(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
