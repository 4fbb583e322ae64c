/*
 * Converts task definitions to and from the task scheduler XML schema with pugixml. TaskToXml
 * builds a document through small writers that leave out empty text but always write booleans and
 * integers, then saves it as indented UTF-8. TaskFromXml parses with encoding detection, and
 * ReadDefinition walks the Task element into a fresh definition whose defaults stand wherever an
 * element is missing. The readers throw EMalformed on invalid values; TaskFromXml catches it and
 * returns TaskErrMalformedXml with a message. The name tables below serve both directions, so
 * reading and writing always use the same element names.
 */
#include "tasksched/TaskXml.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "tasksched/TaskEnums.h"
#include "tasksched/TaskErrors.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {
constexpr const char* TaskNamespace = "http://schemas.microsoft.com/windows/2004/02/mit/task";
// Index i names bit i of a day mask, with Sunday as bit 0; MonthElements works the same way for
// months, with January as bit 0.
constexpr const char* DayElements[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* MonthElements[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
// The index is the stored LogonType value; reading maps a name back to its index through
// IndexOfName.
constexpr const char* LogonTypeNames[] = {"None",  "Password",       "S4U", "InteractiveToken",
                                          "Group", "ServiceAccount", "InteractiveTokenOrPassword"};
// The index is the stored MultipleInstances value.
constexpr const char* InstancesNames[] = {"Parallel", "Queue", "IgnoreNew", "StopExisting"};

// Trigger kinds by element; the calendar kinds share one element.
struct TTriggerElement {
  TWinTaskTriggerType Type;
  const char* Name;
};
// Calendar kinds are absent: writing falls back to "CalendarTrigger", and reading picks the kind
// from the schedule child.
constexpr TTriggerElement TriggerElements[] = {
    {ttEvent, "EventTrigger"},       {ttTime, "TimeTrigger"},         {ttIdle, "IdleTrigger"},
    {ttRegistration, "RegistrationTrigger"}, {ttBoot, "BootTrigger"}, {ttLogon, "LogonTrigger"},
    {ttSessionStateChange, "SessionStateChangeTrigger"}};

// The text elements of each action kind; Exec's Command is read apart (required).
struct TActionField {
  const char* Name;
  // A member pointer lets one loop copy each field between the action and its element in both
  // directions.
  std::string TTaskActionData::*Member;
};
constexpr TActionField ComFields[] = {{"ClassId", &TTaskActionData::ClassId}, {"Data", &TTaskActionData::Data}};
constexpr TActionField MailFields[] = {
    {"Server", &TTaskActionData::Server}, {"Subject", &TTaskActionData::Subject}, {"To", &TTaskActionData::To},
    {"Cc", &TTaskActionData::Cc},         {"Bcc", &TTaskActionData::Bcc},         {"From", &TTaskActionData::From},
    {"Body", &TTaskActionData::Body}};
constexpr TActionField MessageFields[] = {{"Title", &TTaskActionData::Title}, {"Body", &TTaskActionData::MessageBody}};
constexpr TActionField ExecFields[] = {{"Arguments", &TTaskActionData::Arguments},
                                       {"WorkingDirectory", &TTaskActionData::WorkingDirectory}};

struct TActionElement {
  TWinTaskActionType Type;
  const char* Name;
  const TActionField* Fields;
  size_t Count;
};
// Each action type appears once, so WriteAction appends at most one element and ReadAction returns
// on the first name match.
constexpr TActionElement ActionElements[] = {{taCom, "ComHandler", ComFields, std::size(ComFields)},
                                             {taMail, "SendEmail", MailFields, std::size(MailFields)},
                                             {taMessage, "ShowMessage", MessageFields, std::size(MessageFields)},
                                             {taExec, "Exec", ExecFields, std::size(ExecFields)}};

// Thrown only by the readers and caught in TaskFromXml.
class EMalformed : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// ---- writing

void Text(pugi::xml_node parent, const char* name, const std::string& value) {
  // An empty string writes no element, and Str reads a missing element back as empty, so empty
  // values survive a round trip.
  if (!value.empty()) parent.append_child(name).text().set(value.c_str());
}
void Bool(pugi::xml_node parent, const char* name, bool value) {
  parent.append_child(name).text().set(value ? "true" : "false");
}
void Int(pugi::xml_node parent, const char* name, long long value) {
  parent.append_child(name).text().set(std::to_string(value).c_str());
}

// Bit i becomes an empty child named names[i]: mask 0b101 with DayElements gives <Sunday/> and
// <Tuesday/>. A zero mask writes no container, which ReadMask reads back as 0.
void WriteMask(pugi::xml_node parent, const char* name, int mask, const char* const* names, int count) {
  if (!mask) return;
  pugi::xml_node n = parent.append_child(name);
  for (int i = 0; i < count; ++i)
    if (mask & (1 << i)) n.append_child(names[i]);
}

void WriteTrigger(pugi::xml_node triggers, const TTaskTriggerData& t) {
  const TWinTaskTriggerType type = TriggerTypeFromPlatform(t.Type);
  const char* element = "CalendarTrigger";
  for (const TTriggerElement& e : TriggerElements)
    if (e.Type == type) element = e.Name;
  // A custom trigger writes nothing, although the element name was looked up first.
  if (type == ttCustom) return;  // not expressible in the schema
  pugi::xml_node n = triggers.append_child(element);
  if (!t.Id.empty()) n.append_attribute("id").set_value(t.Id.c_str());
  // Repetition is written only when an interval or duration is set; StopAtDurationEnd alone does
  // not create it.
  if (!t.RepetitionInterval.empty() || !t.RepetitionDuration.empty()) {
    pugi::xml_node r = n.append_child("Repetition");
    Text(r, "Interval", t.RepetitionInterval);
    Text(r, "Duration", t.RepetitionDuration);
    Bool(r, "StopAtDurationEnd", t.StopAtDurationEnd);
  }
  Text(n, "StartBoundary", t.StartBoundary);
  Text(n, "EndBoundary", t.EndBoundary);
  Text(n, "ExecutionTimeLimit", t.ExecutionTimeLimit);
  Bool(n, "Enabled", t.Enabled);
  Text(n, "RandomDelay", t.RandomDelay);
  Text(n, "Delay", t.Delay);
  Text(n, "UserId", t.UserId);
  Text(n, "Subscription", t.Subscription);
  if (type == ttDaily) {
    pugi::xml_node s = n.append_child("ScheduleByDay");
    // ScheduleByDay is appended even without a positive interval because the reader identifies a
    // daily trigger by this child; reading then defaults the interval to 1.
    if (t.DaysInterval > 0) Int(s, "DaysInterval", t.DaysInterval);
  } else if (type == ttWeekly) {
    pugi::xml_node s = n.append_child("ScheduleByWeek");
    WriteMask(s, "DaysOfWeek", t.DaysOfWeek, DayElements, 7);
    if (t.WeeksInterval > 0) Int(s, "WeeksInterval", t.WeeksInterval);
  } else if (type == ttMonthly) {
    pugi::xml_node s = n.append_child("ScheduleByMonth");
    // Bits 0..30 are days 1..31 and bit 31 is "Last": 0x80000005 writes Day 1, Day 3 and Last.
    if (t.DaysOfMonth) {
      pugi::xml_node d = s.append_child("DaysOfMonth");
      for (int i = 0; i < 31; ++i)
        if (t.DaysOfMonth & (1u << i)) Int(d, "Day", i + 1);
      if (t.DaysOfMonth & 0x80000000u) Text(d, "Day", "Last");
    }
    WriteMask(s, "Months", t.MonthsOfYear, MonthElements, 12);
  } else if (type == ttMonthlyDow) {
    pugi::xml_node s = n.append_child("ScheduleByMonthDayOfWeek");
    if (t.WeeksOfMonth || t.RunOnLastWeekOfMonth) {
      pugi::xml_node w = s.append_child("Weeks");
      // Bits 0..3 are weeks 1..4; the last week is a separate flag written as "Last".
      for (int i = 0; i < 4; ++i)
        if (t.WeeksOfMonth & (1 << i)) Int(w, "Week", i + 1);
      if (t.RunOnLastWeekOfMonth) Text(w, "Week", "Last");
    }
    WriteMask(s, "DaysOfWeek", t.DaysOfWeek, DayElements, 7);
    WriteMask(s, "Months", t.MonthsOfYear, MonthElements, 12);
  }
}

void WriteAction(pugi::xml_node actions, const TTaskActionData& a) {
  const TWinTaskActionType type = ActionTypeFromPlatform(a.Type);
  for (const TActionElement& e : ActionElements) {
    if (e.Type != type) continue;
    pugi::xml_node n = actions.append_child(e.Name);
    if (!a.Id.empty()) n.append_attribute("id").set_value(a.Id.c_str());
    // Command is always written for Exec, even when empty, because the reader rejects an Exec
    // element without it.
    if (type == taExec) n.append_child("Command").text().set(a.Path.c_str());
    for (size_t i = 0; i < e.Count; ++i) Text(n, e.Fields[i].Name, a.*(e.Fields[i].Member));
  }
}

// ---- reading

std::string Str(pugi::xml_node parent, const char* name) { return parent.child(name).text().get(); }

// Only true, false, 1 and 0 are accepted; any other text throws. A missing element gives Fallback,
// and so does a missing parent, since child of a null node is null.
bool ReadBool(pugi::xml_node parent, const char* name, bool fallback) {
  pugi::xml_node n = parent.child(name);
  if (!n) return fallback;
  const std::string v = n.text().get();
  if (v == "true" || v == "1") return true;
  if (v == "false" || v == "0") return false;
  throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {v, name}));
}

// Base-10 strtoll must consume the whole text and land in [Lo, Hi]. With DaysInterval's range
// 1..65535, "3" gives 3, while "0", "3x" and "" throw.
long long ReadInt(pugi::xml_node parent, const char* name, long long fallback, long long lo, long long hi) {
  pugi::xml_node n = parent.child(name);
  if (!n) return fallback;
  const std::string v = n.text().get();
  char* end = nullptr;
  const long long x = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end || x < lo || x > hi) throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {v, name}));
  return x;
}

// Non-element children such as comments are skipped, an unknown name throws, and a missing
// container yields 0.
int ReadMask(pugi::xml_node parent, const char* name, const char* const* names, int count) {
  int mask = 0;
  for (pugi::xml_node c : parent.child(name).children()) {
    if (c.type() != pugi::node_element) continue;
    int bit = -1;
    for (int i = 0; i < count; ++i)
      if (std::strcmp(c.name(), names[i]) == 0) bit = i;
    if (bit < 0) throw EMalformed(SafeFormat("Unknown element <%s> in <%s>", {c.name(), name}));
    mask |= 1 << bit;
  }
  return mask;
}

// Exact, case-sensitive match; the table position is the number stored in the definition.
int IndexOfName(const std::string& v, const char* const* names, int count, const char* element) {
  for (int i = 0; i < count; ++i)
    if (v == names[i]) return i;
  throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {v, element}));
}

TTaskTriggerData ReadTrigger(pugi::xml_node n) {
  TTaskTriggerData t;
  // Starts as ttCustom, so an unrecognized element name becomes a custom trigger rather than an
  // error, unlike unknown actions.
  TWinTaskTriggerType type = ttCustom;
  for (const TTriggerElement& e : TriggerElements)
    if (std::strcmp(n.name(), e.Name) == 0) type = e.Type;
  t.Id = n.attribute("id").value();
  if (pugi::xml_node r = n.child("Repetition")) {
    t.RepetitionInterval = Str(r, "Interval");
    t.RepetitionDuration = Str(r, "Duration");
    t.StopAtDurationEnd = ReadBool(r, "StopAtDurationEnd", false);
  }
  t.StartBoundary = Str(n, "StartBoundary");
  t.EndBoundary = Str(n, "EndBoundary");
  t.ExecutionTimeLimit = Str(n, "ExecutionTimeLimit");
  t.Enabled = ReadBool(n, "Enabled", true);
  t.RandomDelay = Str(n, "RandomDelay");
  t.Delay = Str(n, "Delay");
  t.UserId = Str(n, "UserId");
  t.Subscription = Str(n, "Subscription");
  // The schedule children are checked in this order, and the first one present decides the kind; a
  // calendar trigger with none of them throws.
  if (std::strcmp(n.name(), "CalendarTrigger") == 0) {
    if (pugi::xml_node s = n.child("ScheduleByDay")) {
      type = ttDaily;
      t.DaysInterval = static_cast<int>(ReadInt(s, "DaysInterval", 1, 1, 0xFFFF));
    } else if (pugi::xml_node s = n.child("ScheduleByWeek")) {
      type = ttWeekly;
      t.DaysOfWeek = ReadMask(s, "DaysOfWeek", DayElements, 7);
      t.WeeksInterval = static_cast<int>(ReadInt(s, "WeeksInterval", 1, 1, 0xFFFF));
    } else if (pugi::xml_node s = n.child("ScheduleByMonth")) {
      type = ttMonthly;
      for (pugi::xml_node d : s.child("DaysOfMonth").children("Day")) {
        const std::string v = d.text().get();
        if (v == "Last") {
          t.DaysOfMonth |= 0x80000000u;
          continue;
        }
        // At most two digits are accepted, so "07" gives 7, while "123" or an empty Day becomes 0
        // and throws.
        const int day = v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos ? std::atoi(v.c_str()) : 0;
        if (day < 1 || day > 31) throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {v, "Day"}));
        t.DaysOfMonth |= 1u << (day - 1);
      }
      t.MonthsOfYear = ReadMask(s, "Months", MonthElements, 12);
    } else if (pugi::xml_node s = n.child("ScheduleByMonthDayOfWeek")) {
      type = ttMonthlyDow;
      // "1" to "4" set bits 0..3 and "Last" sets the separate flag; anything else, such as "5",
      // throws.
      for (pugi::xml_node w : s.child("Weeks").children("Week")) {
        const std::string v = w.text().get();
        if (v == "Last") t.RunOnLastWeekOfMonth = true;
        else if (v.size() == 1 && v[0] >= '1' && v[0] <= '4') t.WeeksOfMonth |= 1 << (v[0] - '1');
        else throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {v, "Week"}));
      }
      t.DaysOfWeek = ReadMask(s, "DaysOfWeek", DayElements, 7);
      t.MonthsOfYear = ReadMask(s, "Months", MonthElements, 12);
    } else {
      throw EMalformed("A calendar trigger without a schedule");
    }
  }
  // The schema kind is mapped to the platform value only once the schedule has decided it.
  t.Type = TriggerTypeToPlatform(type);
  return t;
}

TTaskActionData ReadAction(pugi::xml_node n) {
  TTaskActionData a;
  a.Id = n.attribute("id").value();
  // An element matching no action name throws; an Exec with an empty Command is accepted, but one
  // without the element is not.
  for (const TActionElement& e : ActionElements) {
    if (std::strcmp(n.name(), e.Name) != 0) continue;
    a.Type = ActionTypeToPlatform(e.Type);
    if (e.Type == taExec) {
      if (!n.child("Command")) throw EMalformed("An exec action without <Command>");
      a.Path = Str(n, "Command");
    }
    for (size_t i = 0; i < e.Count; ++i) a.*(e.Fields[i].Member) = Str(n, e.Fields[i].Name);
    return a;
  }
  throw EMalformed(SafeFormat("Unknown action <%s>", {std::string(n.name())}));
}

void ReadDefinition(pugi::xml_node task, TTaskDefinition& def) {
  // Only "1.x" versions set Compatibility: "1.4" gives 4 and "1.10" gives 10, while "2.0", "1." or
  // a missing attribute leave the default.
  const std::string version = task.attribute("version").value();
  if (version.size() >= 3 && version.compare(0, 2, "1.") == 0)
    def.Settings.Compatibility = std::atoi(version.c_str() + 2);
  pugi::xml_node reg = task.child("RegistrationInfo");
  def.RegistrationInfo.Description = Str(reg, "Description");
  def.RegistrationInfo.Author = Str(reg, "Author");
  def.RegistrationInfo.Documentation = Str(reg, "Documentation");
  def.RegistrationInfo.Date = Str(reg, "Date");

  // Only the first Principal is read; without one the principal keeps its defaults.
  pugi::xml_node p = task.child("Principals").child("Principal");
  if (p) {
    if (p.attribute("id")) def.Principal.Id = p.attribute("id").value();
    def.Principal.UserId = Str(p, "UserId");
    def.Principal.DisplayName = Str(p, "DisplayName");
    def.Principal.GroupId = Str(p, "GroupId");
    if (p.child("LogonType"))
      def.Principal.LogonType = IndexOfName(Str(p, "LogonType"), LogonTypeNames, 7, "LogonType");
    if (p.child("RunLevel")) {
      const std::string level = Str(p, "RunLevel");
      // HighestAvailable is stored as 1 and LeastPrivilege as 0; any other value throws.
      if (level != "HighestAvailable" && level != "LeastPrivilege")
        throw EMalformed(SafeFormat("Invalid value \"%s\" of <%s>", {level, "RunLevel"}));
      def.Principal.RunLevel = level == "HighestAvailable" ? 1 : 0;
    }
  }

  // A missing Settings element is a null node, so every setting below takes its fallback.
  pugi::xml_node s = task.child("Settings");
  TTaskSettingsData& set = def.Settings;
  set.Enabled = ReadBool(s, "Enabled", true);
  set.AllowDemandStart = ReadBool(s, "AllowStartOnDemand", true);
  set.AllowHardTerminate = ReadBool(s, "AllowHardTerminate", true);
  set.DeleteExpiredTaskAfter = Str(s, "DeleteExpiredTaskAfter");
  set.DisallowStartIfOnBatteries = ReadBool(s, "DisallowStartIfOnBatteries", true);
  set.StopIfGoingOnBatteries = ReadBool(s, "StopIfGoingOnBatteries", true);
  // The default applies only when the element is absent; a present but empty element reads as an
  // empty string.
  set.ExecutionTimeLimit = s.child("ExecutionTimeLimit") ? Str(s, "ExecutionTimeLimit") : "PT72H";
  set.Hidden = ReadBool(s, "Hidden", false);
  if (s.child("MultipleInstancesPolicy"))
    set.MultipleInstances = IndexOfName(Str(s, "MultipleInstancesPolicy"), InstancesNames, 4, "MultipleInstancesPolicy");
  // Priority takes 0..10 with default 7; RestartOnFailure's Count takes 0..999 with default 0.
  set.Priority = static_cast<int>(ReadInt(s, "Priority", 7, 0, 10));
  pugi::xml_node restart = s.child("RestartOnFailure");
  set.RestartCount = static_cast<int>(ReadInt(restart, "Count", 0, 0, 999));
  set.RestartInterval = Str(restart, "Interval");
  set.StartWhenAvailable = ReadBool(s, "StartWhenAvailable", false);
  set.RunOnlyIfIdle = ReadBool(s, "RunOnlyIfIdle", false);
  set.RunOnlyIfNetworkAvailable = ReadBool(s, "RunOnlyIfNetworkAvailable", false);
  set.WakeToRun = ReadBool(s, "WakeToRun", false);
  pugi::xml_node idle = s.child("IdleSettings");
  set.IdleSettings.IdleDuration = idle.child("Duration") ? Str(idle, "Duration") : "PT10M";
  set.IdleSettings.WaitTimeout = idle.child("WaitTimeout") ? Str(idle, "WaitTimeout") : "PT1H";
  set.IdleSettings.RestartOnIdle = ReadBool(idle, "RestartOnIdle", false);
  set.IdleSettings.StopOnIdleEnd = ReadBool(idle, "StopOnIdleEnd", true);

  // Only element children become triggers and actions, in document order; the first malformed one
  // aborts the whole read.
  for (pugi::xml_node t : task.child("Triggers").children())
    if (t.type() == pugi::node_element) def.Triggers.push_back(ReadTrigger(t));
  for (pugi::xml_node a : task.child("Actions").children())
    if (a.type() == pugi::node_element) def.Actions.push_back(ReadAction(a));
  def.Data = Str(task, "Data");
}
}  // namespace

std::string TaskToXml(const TTaskDefinition& def) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node task = doc.append_child("Task");
  // Compatibility n is written as version "1.n", which ReadDefinition turns back into n.
  task.append_attribute("version").set_value(("1." + std::to_string(def.Settings.Compatibility)).c_str());
  task.append_attribute("xmlns").set_value(TaskNamespace);

  pugi::xml_node reg = task.append_child("RegistrationInfo");
  Text(reg, "Date", def.RegistrationInfo.Date);
  Text(reg, "Author", def.RegistrationInfo.Author);
  Text(reg, "Description", def.RegistrationInfo.Description);
  Text(reg, "Documentation", def.RegistrationInfo.Documentation);

  pugi::xml_node triggers = task.append_child("Triggers");
  for (const TTaskTriggerData& t : def.Triggers) WriteTrigger(triggers, t);

  pugi::xml_node p = task.append_child("Principals").append_child("Principal");
  // The id is written even when empty; the Actions element's Context attribute below repeats it.
  p.append_attribute("id").set_value(def.Principal.Id.c_str());
  Text(p, "UserId", def.Principal.UserId);
  Text(p, "GroupId", def.Principal.GroupId);
  Text(p, "DisplayName", def.Principal.DisplayName);
  const int logon = def.Principal.LogonType;
  // A LogonType outside 0..6 is written as "None", so the table is never indexed out of range.
  p.append_child("LogonType").text().set(LogonTypeNames[logon >= 0 && logon <= 6 ? logon : 0]);
  p.append_child("RunLevel").text().set(def.Principal.RunLevel == 1 ? "HighestAvailable" : "LeastPrivilege");

  const TTaskSettingsData& set = def.Settings;
  pugi::xml_node s = task.append_child("Settings");
  const int instances = set.MultipleInstances;
  // A MultipleInstances value outside 0..3 is written as "IgnoreNew", index 2.
  s.append_child("MultipleInstancesPolicy").text().set(InstancesNames[instances >= 0 && instances <= 3 ? instances : 2]);
  Bool(s, "DisallowStartIfOnBatteries", set.DisallowStartIfOnBatteries);
  Bool(s, "StopIfGoingOnBatteries", set.StopIfGoingOnBatteries);
  Bool(s, "AllowHardTerminate", set.AllowHardTerminate);
  Bool(s, "StartWhenAvailable", set.StartWhenAvailable);
  Bool(s, "RunOnlyIfNetworkAvailable", set.RunOnlyIfNetworkAvailable);
  pugi::xml_node idle = s.append_child("IdleSettings");
  Text(idle, "Duration", set.IdleSettings.IdleDuration);
  Text(idle, "WaitTimeout", set.IdleSettings.WaitTimeout);
  Bool(idle, "StopOnIdleEnd", set.IdleSettings.StopOnIdleEnd);
  Bool(idle, "RestartOnIdle", set.IdleSettings.RestartOnIdle);
  Bool(s, "AllowStartOnDemand", set.AllowDemandStart);
  Bool(s, "Enabled", set.Enabled);
  Bool(s, "Hidden", set.Hidden);
  Bool(s, "RunOnlyIfIdle", set.RunOnlyIfIdle);
  Bool(s, "WakeToRun", set.WakeToRun);
  Text(s, "ExecutionTimeLimit", set.ExecutionTimeLimit);
  Text(s, "DeleteExpiredTaskAfter", set.DeleteExpiredTaskAfter);
  Int(s, "Priority", set.Priority);
  // RestartOnFailure appears only when a count or interval is set; Count is then written even when
  // it is 0.
  if (set.RestartCount > 0 || !set.RestartInterval.empty()) {
    pugi::xml_node r = s.append_child("RestartOnFailure");
    Text(r, "Interval", set.RestartInterval);
    Int(r, "Count", set.RestartCount);
  }
  Text(task, "Data", def.Data);

  pugi::xml_node actions = task.append_child("Actions");
  actions.append_attribute("Context").set_value(def.Principal.Id.c_str());
  for (const TTaskActionData& a : def.Actions) WriteAction(actions, a);

  std::ostringstream out;
  // Two-space indentation; the declaration added above says UTF-8, which matches the encoding used
  // here.
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

uint32_t TaskFromXml(const std::string& xml, TTaskDefinition& Def, std::string& Error) {
  pugi::xml_document doc;
  // encoding_auto detects the encoding from a byte order mark or the declaration, so UTF-16 input
  // parses as well as UTF-8.
  const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r) {
    // r.offset is the byte position in the input where parsing stopped.
    Error = SafeFormat(TrUnits("The task XML is malformed: %s (at byte %d)"),
                       {std::string(r.description()), static_cast<long long>(r.offset)});
    return TaskErrMalformedXml;
  }
  // Only a root element named Task is accepted; its namespace is not checked.
  pugi::xml_node task = doc.child("Task");
  if (!task) {
    Error = TrUnits("The task XML is malformed: no <Task> element");
    return TaskErrMalformedXml;
  }
  TTaskDefinition def;  // the schema's defaults where an element is left out
  // Reading into a local leaves Def unchanged on failure; only EMalformed is caught, and other
  // exceptions pass to the caller.
  try {
    ReadDefinition(task, def);
  } catch (const EMalformed& e) {
    Error = SafeFormat(TrUnits("The task XML is malformed: %s"), {std::string(e.what())});
    return TaskErrMalformedXml;
  }
  Def = std::move(def);
  Error.clear();
  return 0;
}

TTaskDefinition TaskDefinitionFromXml(const std::string& xml) {
  TTaskDefinition def;
  std::string error;
  // A nonzero code carries TaskFromXml's message into the exception.
  if (const uint32_t code = TaskFromXml(xml, def, error)) throw ETaskSchedulerError(error, code);
  return def;
}
