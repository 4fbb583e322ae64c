#include "tasksched/AvAction.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

std::string ActionText(TAvAction Action) {
  switch (Action) {
    case aaBackup: return Tr("Backup");
    case aaRestore: return Tr("Restore");
    case aaCleanup: return Tr("Cleanup");
    case aaSchedule: return Tr("Alternating schedule");
    case aaVerify: return Tr("Verify");
    case aaStarter: return Tr("Start backups");
    // The mail-profile backup belongs to another program; it reads as a backup.
    case aaMailBackup: return Tr("Backup");
  }
  return {};
}

std::string ActionTasksLabel(TAvAction Action) {
  switch (Action) {
    case aaSchedule: return Tr("Name of alternating schedule:");
    case aaStarter: return {};
    default: return SafeFormat(Tr("Tasks (%s):"), {ActionText(Action)});
  }
}

std::string ActionTaskPrefix(TAvAction Action) { return ActionUserTag(Action) + "-"; }

std::string ActionUserTag(TAvAction Action) {
  switch (Action) {
    case aaBackup: return "Backup";
    case aaRestore: return "Restore";
    case aaCleanup: return "Cleanup";
    case aaSchedule: return "Schedule";
    case aaVerify: return "Verify";
    case aaStarter: return "Starter";
    case aaMailBackup: return "MailBackup";
  }
  return {};
}

std::string ActionExtension(TAvAction Action) {
  switch (Action) {
    case aaBackup:
    case aaMailBackup: return ".buj";
    case aaRestore: return ".rsj";
    case aaCleanup: return ".cuj";
    case aaVerify: return ".vfj";
    default: return {};
  }
}

std::string ActionTaskFilterName(TAvAction Action) {
  switch (Action) {
    case aaRestore: return Tr("Restore tasks");
    case aaCleanup: return Tr("Cleanup tasks");
    case aaVerify: return Tr("Verify tasks");
    default: return Tr("Backup tasks");
  }
}

bool ActionUsesTaskFiles(TAvAction Action) {
  return Action == aaBackup || Action == aaRestore || Action == aaCleanup || Action == aaVerify;
}

bool ActionShowsSettings(TAvAction Action) { return Action != aaStarter && Action != aaMailBackup; }
