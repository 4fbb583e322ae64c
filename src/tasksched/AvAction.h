#pragma once
// What a scheduled task made by the tools starts: the main program in one
// of its modes, an alternating schedule of the planner, or a starter group.
// The order is fixed.
#include <string>

enum TAvAction { aaBackup, aaRestore, aaCleanup, aaSchedule, aaVerify, aaStarter, aaMailBackup };

// The caption of the action ("Backup", "Alternating schedule", ...), translated.
std::string ActionText(TAvAction Action);
// Label of the wizard's tasks field, translated (empty for the starter).
std::string ActionTasksLabel(TAvAction Action);
// "Backup-", "Schedule-", ... put before the name of a new task.
std::string ActionTaskPrefix(TAvAction Action);
// "Backup", "Schedule", ...: the tag kept in a task's user data.
std::string ActionUserTag(TAvAction Action);
// Extension of the action's task files with its dot; empty when it has none.
std::string ActionExtension(TAvAction Action);
// The file-dialog filter name ("Backup tasks", ...), translated.
std::string ActionTaskFilterName(TAvAction Action);
// The action runs task files of the main program (backup, restore, cleanup, verify).
bool ActionUsesTaskFiles(TAvAction Action);
// The settings page of the wizard is shown (all but starter and mail backup).
bool ActionShowsSettings(TAvAction Action);
