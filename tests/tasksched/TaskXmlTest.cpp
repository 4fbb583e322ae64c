/*
 * Checks the conversion between TTaskDefinition and Task Scheduler XML in both directions. The
 * first test writes a definition that uses every element and reads it back equal. The second reads
 * a UTF-16 document of the kind Windows exports. The third feeds damaged variants of a good
 * document and expects TaskErrMalformedXml, a message, and a target that was not changed. RichTask
 * and Utf16 build the inputs, and the damaged cases depend on texts that RichTask's values
 * produce.
 */
#include "tasksched/TaskXml.h"

#include "tasksched/TaskErrors.h"

#include "TaskTestUtil.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {
// A definition that uses every element the writer knows.
TTaskDefinition RichTask() {
  TTaskDefinition def;
  // Angle brackets, ampersand and quotes in the description check that the writer escapes text and
  // the reader unescapes it.
  def.RegistrationInfo = {"Backup <daily> & \"more\"", "HOST\\anna", "docs", "2026-12-13T07:00:00"};
  def.Principal.UserId = "HOST\\anna";
  def.Principal.LogonType = 1;
  def.Principal.RunLevel = 1;
  // The disabled state writes <Enabled>false</Enabled>, one of the texts the damaged-document test
  // replaces.
  def.Settings.Enabled = false;
  def.Settings.Compatibility = 4;
  def.Settings.DeleteExpiredTaskAfter = "PT0S";
  def.Settings.DisallowStartIfOnBatteries = false;
  def.Settings.ExecutionTimeLimit = "PT6H";
  def.Settings.MultipleInstances = 0;
  // Written as <Priority>5</Priority>; the damaged test turns it into 11.
  def.Settings.Priority = 5;
  def.Settings.RestartCount = 3;
  def.Settings.RestartInterval = "PT5M";
  def.Settings.StartWhenAvailable = true;
  def.Settings.RunOnlyIfNetworkAvailable = true;
  def.Settings.WakeToRun = true;
  def.Settings.IdleSettings.RestartOnIdle = true;
  // Data carries the same "prefix-name" text that TaskUserData produces for a schedule.
  def.Data = "Schedule-Daily Job";

  TTaskTriggerData time = MakeTrigger(ttTime, EncodeDateTime(2026, 12, 24, 18, 0));
  time.RandomDelay = "PT2H";
  time.EndBoundary = "2027-01-01T00:00:00";
  time.Id = "t1";
  TTaskTriggerData daily = MakeTrigger(ttDaily, EncodeDateTime(2026, 12, 13, 8, 30));
  // The daily trigger produces the ScheduleByDay elements the damaged test renames.
  daily.DaysInterval = 2;
  daily.RepetitionInterval = "PT1H";
  daily.RepetitionDuration = "PT8H";
  daily.StopAtDurationEnd = true;
  TTaskTriggerData weekly = MakeTrigger(ttWeekly, EncodeDateTime(2026, 12, 13, 8, 30));
  // Sunday is bit 1, so 2, 8 and 32 are Monday, Wednesday and Friday; the Monday element is one of
  // the replaced texts.
  weekly.DaysOfWeek = 2 | 8 | 32;
  weekly.WeeksInterval = 2;
  TTaskTriggerData monthly = MakeTrigger(ttMonthly, EncodeDateTime(2026, 12, 13, 8, 30));
  // Bit 0 is day 1 and bit 14 is day 15 (written as <Day>15</Day>, later replaced by 32), and the
  // top bit stands for the last day of the month.
  monthly.DaysOfMonth = 1u | (1u << 14) | 0x80000000u;
  // The twelve low bits are all months.
  monthly.MonthsOfYear = 4095;
  TTaskTriggerData dow = MakeTrigger(ttMonthlyDow, EncodeDateTime(2026, 12, 13, 8, 30));
  // Written as <Week>2</Week>, which the damaged test changes to 5.
  dow.WeeksOfMonth = 2;
  dow.RunOnLastWeekOfMonth = true;
  dow.DaysOfWeek = 4;
  dow.MonthsOfYear = 1 | 64;
  TTaskTriggerData logon = MakeTrigger(ttLogon, 0);
  logon.UserId = "HOST\\anna";
  logon.Delay = "PT30S";
  logon.Enabled = false;
  TTaskTriggerData event = MakeTrigger(ttEvent, 0);
  event.Subscription = "<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">*</Select></Query></QueryList>";
  def.Triggers = {time, daily, weekly, monthly, dow, logon, event, MakeTrigger(ttBoot, 0), MakeTrigger(ttIdle, 0),
                  MakeTrigger(ttRegistration, 0)};

  TTaskActionData exec;
  // The path keeps its quotes because it contains a space; the reader must return it with the
  // quotes.
  exec.Path = "\"/opt/Ar cavo/AvPlaner\"";
  exec.Arguments = "\"Daily Job\" /hide";
  exec.WorkingDirectory = "/home/anna";
  TTaskActionData message;
  // The two actions other than exec carry only their own fields (title and body, class id), so the
  // writer's branches for them are covered too.
  message.Type = 7;
  message.Title = "Hello";
  message.MessageBody = "World";
  TTaskActionData com;
  com.Type = 5;
  com.ClassId = "{0F87369F-A4E5-4CFC-BD3E-73E6154572DD}";
  def.Actions = {exec, message, com};
  return def;
}

// Little-endian UTF-16 with byte-order mark, as Windows exports tasks.
std::string Utf16(const std::string& ascii) {
  // Each byte becomes a zero high byte after it, which is correct only for ASCII input.
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}
}  // namespace

TEST(TaskXml, WrittenDocumentReadsBackEqual) {
  const TTaskDefinition def = RichTask();
  const std::string xml = TaskToXml(def);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
  // The root element must carry the Task Scheduler namespace.
  EXPECT_STREQ(doc.child("Task").attribute("xmlns").value(), "http://schemas.microsoft.com/windows/2004/02/mit/task");
  TTaskDefinition back;
  std::string error;
  ASSERT_EQ(TaskFromXml(xml, back, error), 0u) << error;
  // On failure both documents are printed, so the differing element can be found.
  EXPECT_TRUE(back == def) << xml << "\n---\n" << TaskToXml(back);

  const TTaskDefinition plain;
  // Reading into back, which still holds RichTask's values, must give a default definition. So the
  // reader resets every field and does not merge.
  ASSERT_EQ(TaskFromXml(TaskToXml(plain), back, error), 0u) << error;
  EXPECT_TRUE(back == plain) << TaskToXml(back);
}

TEST(TaskXml, ExportedWindowsTaskReads) {
  // The export differs from the writer's output: CRLF line ends, fractional seconds, a time zone
  // offset, a SID as user, enum names as text, and elements left out.
  const std::string exported = Utf16(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
      "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
      "  <RegistrationInfo><Date>2019-03-01T10:11:12.3456789</Date><Author>PC\\anna</Author>"
      "<Description>This task was created by Arcavo</Description><URI>\\Starter-Daily</URI></RegistrationInfo>\r\n"
      "  <Triggers><CalendarTrigger><StartBoundary>2019-03-01T21:00:00+01:00</StartBoundary><Enabled>true</Enabled>"
      "<ScheduleByWeek><DaysOfWeek><Monday /><Friday /></DaysOfWeek><WeeksInterval>1</WeeksInterval></ScheduleByWeek>"
      "</CalendarTrigger></Triggers>\r\n"
      "  <Principals><Principal id=\"Author\"><UserId>S-1-5-21-1-2-3-1001</UserId>"
      "<LogonType>InteractiveToken</LogonType><RunLevel>LeastPrivilege</RunLevel></Principal></Principals>\r\n"
      "  <Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
      "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries><IdleSettings><StopOnIdleEnd>true</StopOnIdleEnd>"
      "<RestartOnIdle>false</RestartOnIdle></IdleSettings><Priority>7</Priority></Settings>\r\n"
      "  <Data>Starter-Daily</Data>\r\n"
      "  <Actions Context=\"Author\"><Exec><Command>\"C:\\Program Files\\Arcavo\\AvStarter.exe\"</Command>"
      "<Arguments>/g:Daily /end:poweroff</Arguments></Exec></Actions>\r\n"
      "</Task>\r\n");
  TTaskDefinition def;
  std::string error;
  ASSERT_EQ(TaskFromXml(exported, def, error), 0u) << error;
  EXPECT_EQ(def.RegistrationInfo.Author, "PC\\anna");
  // The version attribute 1.2 reads as Compatibility 2.
  EXPECT_EQ(def.Settings.Compatibility, 2);
  EXPECT_FALSE(def.Settings.DisallowStartIfOnBatteries);
  EXPECT_TRUE(def.Settings.StopIfGoingOnBatteries);  // left out: the schema's default
  // An absent execution time limit reads as PT72H.
  EXPECT_EQ(def.Settings.ExecutionTimeLimit, "PT72H");
  // InteractiveToken reads as logon type 3.
  EXPECT_EQ(def.Principal.LogonType, 3);
  EXPECT_EQ(def.Data, "Starter-Daily");
  ASSERT_EQ(def.Triggers.size(), 1u);
  // A CalendarTrigger with ScheduleByWeek reads as type 3, with Monday and Friday as bits 2 and
  // 32.
  EXPECT_EQ(def.Triggers[0].Type, 3);
  EXPECT_EQ(def.Triggers[0].DaysOfWeek, 2 | 32);
  ASSERT_EQ(def.Actions.size(), 1u);
  EXPECT_EQ(def.Actions[0].Path, "\"C:\\Program Files\\Arcavo\\AvStarter.exe\"");
  EXPECT_EQ(def.Actions[0].Arguments, "/g:Daily /end:poweroff");
}

TEST(TaskXml, DamagedDocumentsAreErrors) {
  const std::string good = TaskToXml(RichTask());
  // Every occurrence of From replaced.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    // Each pattern must occur in the good document, otherwise the case would not damage anything.
    EXPECT_NE(s.find(from), std::string::npos) << from;
    // The search continues after the inserted text, so a replacement that contains the pattern
    // cannot loop.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
    return s;
  };
  // Empty, non-XML, truncated and wrong-root input, then one bad value per kind: boolean, range,
  // day name, day of month, week, logon type, unknown schedule element, and an exec without
  // Command.
  const std::string cases[] = {
      "",
      "not xml at all",
      good.substr(0, good.size() / 2),
      "<?xml version=\"1.0\"?><Other/>",
      replaced("<Enabled>false</Enabled>", "<Enabled>maybe</Enabled>"),
      replaced("<Priority>5</Priority>", "<Priority>11</Priority>"),
      replaced("<Monday />", "<Moonday />"),
      replaced("<Day>15</Day>", "<Day>32</Day>"),
      replaced("<Week>2</Week>", "<Week>5</Week>"),
      replaced("<LogonType>Password</LogonType>", "<LogonType>Magic</LogonType>"),
      replaced("ScheduleByDay>", "ScheduleByFortnight>"),
      replaced("Command>", "Program>"),
  };
  for (const std::string& xml : cases) {
    TTaskDefinition def;
    // A marker that must survive shows that a failed read leaves the target unchanged.
    def.Data = "untouched";
    std::string error;
    EXPECT_EQ(TaskFromXml(xml, def, error), TaskErrMalformedXml) << xml;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(def.Data, "untouched");
  }
  // The throwing variant reports the same failure as an ETaskSchedulerError exception.
  EXPECT_THROW(TaskDefinitionFromXml("<Task"), ETaskSchedulerError);
}
