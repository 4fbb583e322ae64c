/*
 * Wraps each action element of a task definition by position. A TWinTaskAction keeps a pointer to
 * the definition and an index into its Actions vector and looks the element up on every access, so
 * the definition must outlive its wrappers. The collection keeps its wrapper list in step when it
 * appends or clears.
 */
#include "tasksched/WinTaskActions.h"

// Returns the path unchanged unless it both starts and ends with a double quote. For "a""b" the
// result is a"b, and for "" it is empty.
std::string UnquoteExecPath(const std::string& path) {
  if (path.size() < 2 || path.front() != '"' || path.back() != '"') return path;
  const std::string inner = path.substr(1, path.size() - 2);
  // Outer quotes around a text with quotes of its own: the inner quotes
  // belong to the path, as doubling them and unquoting shows.
  std::string out;
  for (size_t i = 0; i < inner.size(); ++i) {
    out.push_back(inner[i]);
    // A doubled quote collapses to one; a single inner quote is copied as is.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

// at() throws std::out_of_range when the index no longer fits the definition's actions.
TTaskActionData& TWinTaskAction::TaskAction() const { return FDef->Actions.at(static_cast<size_t>(FIndex)); }
TWinTaskActionType TWinTaskAction::ActionType() const { return ActionTypeFromPlatform(TaskAction().Type); }
std::string TWinTaskAction::ActionTypeAsString() const { return ActionTypeText(ActionType()); }
std::string TWinTaskAction::Id() const { return TaskAction().Id; }
void TWinTaskAction::SetId(const std::string& id) { TaskAction().Id = id; }

std::string TWinTaskAction::ExecPath() const {
  return ActionType() == taExec ? UnquoteExecPath(TaskAction().Path) : std::string();
}
void TWinTaskAction::SetExecPath(const std::string& path) {
  if (ActionType() == taExec) TaskAction().Path = path;
}
std::string TWinTaskAction::ExecArguments() const {
  return ActionType() == taExec ? TaskAction().Arguments : std::string();
}
void TWinTaskAction::SetExecArguments(const std::string& args) {
  if (ActionType() == taExec) TaskAction().Arguments = args;
}
std::string TWinTaskAction::ExecWorkDir() const {
  return ActionType() == taExec ? TaskAction().WorkingDirectory : std::string();
}
void TWinTaskAction::SetExecWorkDir(const std::string& dir) {
  if (ActionType() == taExec) TaskAction().WorkingDirectory = dir;
}

TWinTaskAction& TWinTaskActions::New(TWinTaskActionType type) {
  TTaskActionData a;
  a.Type = ActionTypeToPlatform(type);
  FDef->Actions.push_back(a);
  return Add(static_cast<int>(FDef->Actions.size()) - 1);
}

TWinTaskAction& TWinTaskActions::Add(int platformIndex) {
  FItems.push_back(std::make_unique<TWinTaskAction>(*FDef, platformIndex));
  return *FItems.back();
}

void TWinTaskActions::ClearAll() {
  // Both lists are emptied together, so no wrapper is left holding an index into the removed
  // elements.
  FDef->Actions.clear();
  FItems.clear();
}
