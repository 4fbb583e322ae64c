/*
 * Turns a help topic into a URL with HelpTopicUrl and hands it either to an opener set with
 * SetHelpUrlOpener or to a watched xdg-open process. Every failure, whether found at once or after
 * the process has ended, ends in ReportNoHelp.
 */
#include "common/ui/ShowHelp.h"

#include "common/ui/ShowMessageDlg.h"
#include "common/HelpFile.h"

#include <QApplication>
#include <QProcess>
#include <QUrl>

namespace {
// An empty function means the default opener, OpenWithXdgOpen.
std::function<bool(const QUrl&)> HelpUrlOpener;

void ReportNoHelp() { ShowErrorText(QString::fromStdString(HelpNotAvailableText())); }

// xdg-open, watched: it reports a missing browser only by its exit status,
// which QDesktopServices drops. The window does not wait for it.
bool OpenWithXdgOpen(const QUrl& Target) {
  // Parented to qApp so the process outlives this call; it frees itself with deleteLater once it
  // has finished or failed to start.
  auto* process = new QProcess(qApp);
  QObject::connect(process, &QProcess::finished, process, [process](int Code, QProcess::ExitStatus Status) {
    process->deleteLater();
    if (Status != QProcess::NormalExit || Code != 0) ReportNoHelp();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError Error) {
    // Only a failed start is handled here, because finished is not emitted in that case; a crash
    // reaches the finished handler with a non-normal exit status.
    if (Error != QProcess::FailedToStart) return;
    process->deleteLater();
    ReportNoHelp();
  });
  process->start(QStringLiteral("xdg-open"), {Target.toString(QUrl::FullyEncoded)});
  // Returns true at once; a later failure is reported from the signal handlers.
  return true;
}
}  // namespace

void ShowHelp(const std::string& Topic) {
  const std::string url = HelpTopicUrl(Topic);
  bool opened = false;
  if (!url.empty()) {
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url));
    // An empty URL leaves opened false, which is reported below.
    opened = HelpUrlOpener ? HelpUrlOpener(target) : OpenWithXdgOpen(target);
  }
  if (!opened) ReportNoHelp();
}

void SetHelpUrlOpener(std::function<bool(const QUrl&)> Opener) { HelpUrlOpener = std::move(Opener); }
