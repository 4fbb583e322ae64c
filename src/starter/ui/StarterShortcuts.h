#pragma once
// What the starter's shortcut menu does: a desktop launcher or a scheduled
// task that runs groups unattended, and editing the starter's scheduled
// tasks. The caller stores the shown group first.
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;
class TWinTaskScheduler;

// "Create Desktop shortcut to start backups". IniPath: the settings file
// named on the starter's command line (empty: none). Program: the
// executable the launcher starts (empty: the running one).
void CreateDesktopShortcut(QWidget* Parent, const QStringList& Groups, const QString& IniPath,
                           const QString& Program = QString());

// "Create Windows Scheduled Task"; Scheduler may be null (or unusable), then
// the status text of InitStatus is shown. The wizard is opened again while
// the registration fails with a logon error.
void CreateStarterTask(QWidget* Parent, TWinTaskScheduler* Scheduler, uint32_t InitStatus, const QStringList& Groups,
                       const QString& IniPath, const QString& Program = QString());

// "Edit Windows scheduled task": the starter's tasks to choose from; with
// none, the offer to create one.
void EditStarterTask(QWidget* Parent, TWinTaskScheduler* Scheduler, uint32_t InitStatus, const QStringList& Groups,
                     const QString& IniPath, const QString& Program = QString());
