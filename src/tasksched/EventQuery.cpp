/*
 * Builds the default wake-up query and converts a query between its edited one-element-per-line
 * form and its stored single-line form.
 */
#include "tasksched/EventQuery.h"

std::string DefaultWakeUpQuery() {
  return "<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">*[System[Provider[@Name='Microsoft-"
         "Windows-Kernel-Power'] and (EventID=107 or EventID=507)]]</Select></Query></QueryList>";
}

std::string QueryWithLineBreaks(const std::string& Query) {
  std::string r;
  for (size_t i = 0; i < Query.size(); ++i) {
    r += Query[i];
    // Breaks only between ">" and "<", so text inside an element stays on its line.
    if (Query[i] == '>' && i + 1 < Query.size() && Query[i + 1] == '<') r += '\n';
  }
  return r;
}

std::string QueryWithoutLineBreaks(const std::string& Query) {
  std::string r;
  size_t i = 0;
  while (i < Query.size()) {
    // "<a> \n  <b>" becomes "<a><b>": blanks before the break are trimmed, then every following
    // break and blank is skipped.
    if (Query[i] == '\r' || Query[i] == '\n') {
      while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
      while (i < Query.size() && (Query[i] == '\r' || Query[i] == '\n' || Query[i] == ' ' || Query[i] == '\t')) ++i;
      continue;
    }
    r += Query[i++];
  }
  return r;
}
