/*
 * Maps each scheduled-task action to its caption, wizard labels, task-name prefix, user-data tag
 * and task-file extension. Mail backup shares the backup's caption and extension, but it is not
 * counted as using task files and it hides the settings page.
 */
#include "tasksched/AvAction.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

std::string ActionText(TAvAction Action) {
  switch (Action) {
    case aaBackup: return TrUnits("Backup");
    case aaRestore: return TrUnits("Restore");
    case aaCleanup: return TrUnits("Cleanup");
    case aaSchedule: return TrUnits("Alternating schedule");
    case aaVerify: return TrUnits("Verify");
    case aaStarter: return TrUnits("Start backups");
    // The mail-profile backup belongs to another program; it reads as a backup.
    case aaMailBackup: return TrUnits("Backup");
  }
  // Reached only for a value outside the enum, which gets an empty caption.
  return {};
}

std::string ActionTasksLabel(TAvAction Action) {
  switch (Action) {
    case aaSchedule: return TrUnits("Name of alternating schedule:");
    case aaStarter: return {};
    // Backup gives "Tasks (Backup):", with the translated caption put into the translated pattern.
    default: return SafeFormat(TrUnits("Tasks (%s):"), {ActionText(Action)});
  }
}

// aaSchedule gives "Schedule-", so the prefix always matches the user tag.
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
    // Schedule and starter get an empty extension.
    default: return {};
  }
}

std::string ActionTaskFilterName(TAvAction Action) {
  switch (Action) {
    case aaRestore: return TrUnits("Restore tasks");
    case aaCleanup: return TrUnits("Cleanup tasks");
    case aaVerify: return TrUnits("Verify tasks");
    // Schedule, starter and mail backup also fall back to "Backup tasks".
    default: return TrUnits("Backup tasks");
  }
}

bool ActionUsesTaskFiles(TAvAction Action) {
  return Action == aaBackup || Action == aaRestore || Action == aaCleanup || Action == aaVerify;
}

bool ActionShowsSettings(TAvAction Action) { return Action != aaStarter && Action != aaMailBackup; }
