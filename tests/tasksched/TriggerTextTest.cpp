/*
 * Checks the English texts that describe triggers and repetition intervals, then some of the same
 * texts with a German catalogue. EveryText picks a unit for a number of seconds. TriggerString
 * combines a trigger's start time, kind and fields into a sentence, using the C locale's date
 * format. The German fixture compiles a catalogue into a temporary folder, selects it through a
 * language argument and only then initialises translation.
 */
#include "tasksched/WinTask.h"

#include "support/Catalogue.h"
#include "support/ScopedTranslation.h"
#include "support/TestEnv.h"
#include "TaskTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(EveryText, Units) {
  struct Case {
    int Seconds;
    const char* Text;
  } cases[] = {{1, "every second"},   {45, "every 45 seconds"}, {60, "every minute"}, {90, "every minute"},
               {1800, "every 30 minutes"}, {3600, "every hour"}, {7200, "every 2 hours"}, {86399, "every 23 hours"},
               {86400, "every day"},  {172800, "every 2 days"}};
  // The largest unit that fits is used and the rest is dropped: 90 s is "every minute" and 86399 s
  // is "every 23 hours". A count of one drops the number.
  for (const Case& c : cases) EXPECT_EQ(EveryText(c.Seconds), c.Text) << c.Seconds;
}

TEST(TriggerString, EveryKind) {
  // The expected dates depend on the locale, so it is fixed first.
  std::setlocale(LC_ALL, "C");
  const TDateTime start = EncodeDateTime(2026, 12, 13, 8, 5);  // the C locale writes MM/dd/yyyy
  // Each call makes its own task and trigger, sets the start, then applies the kind-specific setup
  // and returns the text.
  auto text = [&](TWinTaskTriggerType kind, auto&& setup) {
    TWinTask task;
    TWinTaskTrigger& t = task.NewTrigger(kind);
    t.SetStartTime(start);
    setup(t);
    return t.TriggerString();
  };
  auto none = [](TWinTaskTrigger&) {};
  struct Case {
    std::string Got;
    const char* Want;
  } cases[] = {
      {text(ttDaily, none), "At 08:05 every day"},
      {text(ttDaily,
            [](TWinTaskTrigger& t) {
              // With a one-day interval the repetition settings do not show in the text, unlike
              // the two-day case below.
              t.SetDaysInterval(1);
              t.SetInterval(3600);
              t.SetDuration(28800);
            }),
       "At 08:05 every day"},
      {text(ttDaily,
            [](TWinTaskTrigger& t) {
              t.SetDaysInterval(2);
              t.SetInterval(3600);
              t.SetDuration(28800);
            }),
       // The format and the every-texts both say "every", as the texts are given.
       "At 08:05 every 2 days - After triggered, repeat every every hour for a duration of every 8 hours"},
      {text(ttTime, none), "At 08:05 on 12/13/2026"},
      {text(ttWeekly, [](TWinTaskTrigger& t) { t.SetDaysOfWeek(2 | 8 | 32); }),
       "At 08:05 every Monday, Wednesday, Friday of every week, starting 12/13/2026"},
      {text(ttWeekly,
            [](TWinTaskTrigger& t) {
              t.SetDaysOfWeek(1);
              t.SetWeeksInterval(3);
            }),
       "At 08:05 every Sunday of every 3 weeks, starting 12/13/2026"},
      {text(ttMonthly,
            [](TWinTaskTrigger& t) {
              // Days 1 and 15 plus the top bit give "1, 15, Last"; 1 and 2048 are January and
              // December.
              t.SetDaysOfMonth(1u | (1u << 14) | 0x80000000u);
              t.SetMonthsOfYear(1 | 2048);
            }),
       "At 08:05 on 1, 15, Last of January, December, starting 12/13/2026"},
      {text(ttMonthlyDow,
            [](TWinTaskTrigger& t) {
              // Bits 2 and 16 give "Second, Last", 4 is Tuesday, and 4095 lists all months.
              t.SetWeeksOfMonth(2 | 16);
              t.SetDaysOfWeek(4);
              t.SetMonthsOfYear(4095);
            }),
       "Runs on the Second, Last Tuesday, each January, February, March, April, May, June, July, August, "
       "September, October, November, December starting 12/13/2026"},
      {text(ttIdle, none), "When computer is idle"},
      {text(ttRegistration, none), "When task is created or modified"},
      {text(ttBoot, none), "At system startup, starting at 08:05 on 12/13/2026"},
      {text(ttEvent, none), "On an event, starting at 08:05 on 12/13/2026"},
      {text(ttLogon, [](TWinTaskTrigger& t) { t.SetLogonUserId(""); }),
       "At logon of any user, starting at 08:05 on 12/13/2026"},
      {text(ttLogon, [](TWinTaskTrigger& t) { t.SetLogonUserId("HOST\\anna"); }),
       "At logon of HOST\\anna, starting at 08:05 on 12/13/2026"},
      {text(ttSessionStateChange, none), "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Want);

  // Without a start the event-like kinds have no suffix.
  TWinTask task;
  TWinTaskTrigger& boot = task.NewTrigger(ttBoot);
  // A zero start time drops the "starting at" suffix.
  boot.SetStartTime(0);
  EXPECT_EQ(boot.TriggerString(), "At system startup");
}

namespace {
// Keep is declared before Tmp, so Tmp is destroyed first and Keep outlives it.
class GermanTriggerText : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty result means the catalogue was compiled into the temporary folder.
    ASSERT_EQ(CompileGermanCatalogue(Tmp.Path(), "Units"), "");
    ProgramDir = Tmp.Path() + "/";
    ProgramName = "AvTest";
    // The program folder, name and /lang:de argument must be set before InitTranslation, which
    // looks for the catalogue.
    SetProgramArguments({"/lang:de"});
    InitTranslation(Tmp.Path(), "Arcavo.cfg", {});
  }
  ScopedTranslation Keep;
  ScopedTempDir Tmp;
};
}  // namespace

TEST_F(GermanTriggerText, ShippedCatalogue) {
  EXPECT_EQ(EveryText(7200), "alle 2 Stunden");
  EXPECT_EQ(StatusText(tsRunning), "Wird ausgeführt");
  TWinTask task;
  TWinTaskTrigger& t = task.NewTrigger(ttDaily);
  t.SetStartTime(EncodeDateTime(2026, 12, 13, 8, 5));
  EXPECT_EQ(t.TriggerString(), "Um 08:05 jeden Tag");
  TWinTaskTrigger& logon = task.NewTrigger(ttLogon);
  // With no start time the German logon text has no suffix, just as the English one.
  logon.SetStartTime(0);
  logon.SetLogonUserId("");
  EXPECT_EQ(logon.TriggerString(), "Bei Anmeldung eines beliebigen Benutzers");
}
