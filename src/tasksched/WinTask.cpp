/*
 * Edits a task definition that the object owns, exposing its triggers and actions through wrapper
 * collections that refer into the definition by index. Refresh rebuilds those wrappers and must
 * run whenever the definition is replaced, as the constructor and SetXmlText do. XML conversion
 * goes through the backend when one is given, otherwise through TaskToXml and
 * TaskDefinitionFromXml.
 */
#include "tasksched/WinTask.h"

#include "common/LocaleFormats.h"
#include "common/base/StrUtils.h"
#include "tasksched/IsoTimes.h"
#include "tasksched/TaskBackend.h"
#include "tasksched/TaskErrors.h"
#include "tasksched/TaskXml.h"

TWinTask::TWinTask(TTaskDefinition def, ITaskBackend* backend)
    : FDef(std::move(def)), FBackend(backend), FActions(FDef), FTriggers(FDef), FSettings(FDef.Settings) {
  Refresh();
}

TDateTime TWinTask::Date() const { return IsoToDateTime(FDef.RegistrationInfo.Date); }
void TWinTask::SetDate(TDateTime dt) { FDef.RegistrationInfo.Date = DateTimeToIso(dt); }

std::string TWinTask::DateAsString() const {
  const TDateTime d = Date();
  // Dates before 1 January 2000 are shown as empty text instead of as a date.
  return d < EncodeDateTime(2000, 1, 1) ? std::string() : LocaleDateTimeText(d);
}

TLogonType TWinTask::LogonType() const { return LogonTypeFromPlatform(FDef.Principal.LogonType); }
void TWinTask::SetLogonType(TLogonType v) { FDef.Principal.LogonType = LogonTypeToPlatform(v); }

std::string TWinTask::XmlText() const { return FBackend ? FBackend->XmlOf(FDef) : TaskToXml(FDef); }

void TWinTask::SetXmlText(const std::string& xml) {
  // Without a backend, a parse error throws before FDef is assigned, so the old definition and its
  // wrappers stay in place.
  FDef = FBackend ? FBackend->DefinitionFromXml(xml) : TaskDefinitionFromXml(xml);
  Refresh();
}

std::string TWinTask::CompatibilityAsString() const {
  return CompatibilityText(CompatibilityFromPlatform(FDef.Settings.Compatibility));
}

TWinTaskAction& TWinTask::NewAction(TWinTaskActionType type) {
  TWinTaskAction& a = FActions.New(type);
  // The new action becomes the selected one, at the last index.
  FSelectedAction = FActions.Count() - 1;
  return a;
}

TWinTaskTrigger& TWinTask::NewTrigger(TWinTaskTriggerType type) {
  TWinTaskTrigger& t = FTriggers.New(type);
  // New triggers start now; a logon trigger is also bound to the task's own user.
  t.SetStartTime(NowDateTime());
  if (type == ttLogon) t.SetLogonUserId(UserId());
  return t;
}

bool TWinTask::DeleteTrigger(int index) {
  // Out-of-range indexes are ignored; true is returned in every case.
  if (index < 0 || index >= FTriggers.Count()) return true;
  FTriggers.Remove(index);
  return true;
}

void TWinTask::Refresh() {
  FTriggers.ClearWrappers();
  FActions.ClearWrappers();
  for (size_t i = 0; i < FDef.Triggers.size(); ++i) FTriggers.Add(static_cast<int>(i));
  for (size_t i = 0; i < FDef.Actions.size(); ++i) FActions.Add(static_cast<int>(i));
}

// Selects and returns the first Exec action whose path matches Filter by EndsText, or -1 when none
// does.
int TWinTask::IndexOfApp(const std::string& filter) {
  FSelectedAction = -1;
  for (int i = 0; i < FActions.Count(); ++i) {
    if (FActions.Items(i).ActionType() == taExec && EndsText(filter, FActions.Items(i).ExecPath())) {
      FSelectedAction = i;
      break;
    }
  }
  return FSelectedAction;
}

int TWinTask::IndexOfNextExecAction(int from) {
  FSelectedAction = -1;
  // A negative From starts at 0; the result is also kept as the selected action.
  for (int i = from < 0 ? 0 : from; i < FActions.Count(); ++i)
    if (FActions.Items(i).ActionType() == taExec) {
      FSelectedAction = i;
      break;
    }
  return FSelectedAction;
}
