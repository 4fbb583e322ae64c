#include "common/ui/ShowHelp.h"

#include "common/ui/ShowMessageDlg.h"
#include "common/HelpFile.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QUrl&)> HelpUrlOpener;
}  // namespace

void ShowHelp(const std::string& Topic) {
  const std::string url = HelpTopicUrl(Topic);
  bool opened = false;
  if (!url.empty()) {
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url));
    opened = HelpUrlOpener ? HelpUrlOpener(target) : QDesktopServices::openUrl(target);
  }
  if (!opened) ShowErrorText(QString::fromStdString(HelpNotAvailableText()));
}

void SetHelpUrlOpener(std::function<bool(const QUrl&)> Opener) { HelpUrlOpener = std::move(Opener); }
