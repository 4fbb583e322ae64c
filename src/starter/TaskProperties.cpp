/*
 * Implements the group record. Each task entry stores its enabled flag inside the string as a "|1"
 * or "|0" suffix, and every accessor splits at the last '|', so a file name that contains '|'
 * still parses.
 */
#include "starter/TaskProperties.h"

#include "common/base/StrUtils.h"

#include <cstdlib>

TTaskProperties::TTaskProperties(std::string desc) : Desc(std::move(desc)) {}

void TTaskProperties::Reset() {
  // A default group with the same name, keeping Index so the group keeps its place in the list.
  TTaskProperties fresh(Desc);
  fresh.Index = Index;
  *this = std::move(fresh);
}

int TTaskProperties::AddTask(const std::string& FileName, bool Enabled) {
  Tasks.push_back(FileName + (Enabled ? "|1" : "|0"));
  return Count() - 1;
}

bool TTaskProperties::IsChecked(int I) const {
  if (I < 0 || I >= Count()) return false;
  const std::string& e = Tasks[static_cast<size_t>(I)];
  // For "a|b.job|0" the split gives the file "a|b.job", unchecked.
  const size_t bar = e.rfind('|');
  // An entry without '|' counts as disabled; otherwise atoi of the suffix decides.
  return bar != std::string::npos && std::atoi(e.c_str() + bar + 1) != 0;
}

void TTaskProperties::SetChecked(int I, bool Enabled) {
  if (I < 0 || I >= Count()) return;
  Tasks[static_cast<size_t>(I)] = TaskFile(I) + (Enabled ? "|1" : "|0");
}

void TTaskProperties::RemoveTask(int I) {
  if (I >= 0 && I < Count()) Tasks.erase(Tasks.begin() + I);
}

std::string TTaskProperties::TaskFile(int I) const {
  if (I < 0 || I >= Count()) return {};
  const std::string& e = Tasks[static_cast<size_t>(I)];
  const size_t bar = e.rfind('|');
  return bar == std::string::npos ? e : e.substr(0, bar);
}

int FindGroup(const TGroupList& Groups, const std::string& Name) {
  for (size_t i = 0; i < Groups.size(); ++i)
    if (SameText(Groups[i].Desc, Name)) return static_cast<int>(i);
  return -1;
}
