#include "common/ui/RangeEdit.h"
#include "support/ui/WidgetDriving.h"
#include "tasksched/IsoTimes.h"
#include "tasksched/TaskOptions.h"
#include "tasksched/ui/AdvancedScheduleDialog.h"
#include "tasksched/ui/CheckComboBox.h"
#include "tasksched/ui/ErrorActionDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>

// Short forms in the box, long forms in the hint, a mask both ways, and
// never nothing checked.
TEST(CheckComboBox, MaskTextsAndDefault) {
  TCheckComboBox box;
  box.SetItems({"First|1st", "Second|2nd", "Third|3rd", "Fourth|4th", "Last"});
  box.SetHintPrefix("Weeks: ");
  EXPECT_EQ(box.Selected(), 1u);  // the default item
  box.SetSelected(0b10101);
  EXPECT_EQ(box.ShortText(), "1st,3rd,Last");
  EXPECT_EQ(box.toolTip(), "Weeks: First,Third,Last");
  box.SetSelected(0);
  EXPECT_EQ(box.Selected(), 1u);
  box.SetDefaultIndex(2);
  box.Toggle(0);
  EXPECT_EQ(box.Selected(), 4u);

  // A click in the open list toggles that item and leaves the list open.
  box.show();
  box.showPopup();
  QAbstractItemView* view = box.view();
  const QRect second = view->visualRect(box.model()->index(1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(box.Selected(), 4u | 2u);
  EXPECT_TRUE(view->isVisible());
  box.hidePopup();
}

TEST(ErrorActionDialog, CaptionNamesTheActionAndOkWritesTheMask) {
  TModalAnswers Modal;
  TErrorActionDialog d;
  int mask = eaDestination;
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(Child<QGroupBox>(w, "gbErrors")->title(), "No Shutdown on these errors");
    EXPECT_TRUE(Child<QCheckBox>(w, "cbError2")->isChecked());
    Click(w, "cbError2");
    Click(w, "cbError1");
    Click(w, "cbError16");
    Click(w, "btOK");
  });
  EXPECT_TRUE(d.Execute("Shutdown", mask));
  EXPECT_EQ(mask, eaTaskNotFound | eaOtherErrors);
}

// Minutes shown in the larger unit that divides them; the battery stop
// follows the AC condition; a new limit unit starts at its own value.
TEST(AdvancedScheduleDialog, UnitsAndDependentBoxes) {
  TModalAnswers Modal;
  TAdvancedScheduleDialog d;
  TAdvancedSettings s;
  s.RepeatTask = true;
  s.MinutesInterval = 120;
  s.MinutesDuration = 90;
  s.UseLimit = true;
  s.MinutesLimit = 90;
  s.UseEndDate = true;
  s.EndDate = EncodeDateTime(2027, 5, 1, 18, 30, 45);
  Modal.Expect([](QWidget* w) {
    EXPECT_EQ(Child<TRangeEdit>(w, "reInterval")->Value(), 2);
    EXPECT_EQ(Child<QComboBox>(w, "cbIntervalUnit")->currentText(), "hour(s)");
    EXPECT_EQ(Child<TRangeEdit>(w, "reDuration")->Value(), 90);
    EXPECT_EQ(Child<QComboBox>(w, "cbDurationUnit")->currentText(), "minute(s)");
    EXPECT_EQ(Child<TRangeEdit>(w, "reLimit")->Value(), 90);
    Click(w, "cbPowerOnly");
    EXPECT_FALSE(Child<QCheckBox>(w, "cbStopBattery")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(w, "cbStopBattery")->isEnabled());
    auto* unit = Child<QComboBox>(w, "cbLimitUnit");
    unit->setCurrentIndex(2);
    emit unit->activated(2);
    EXPECT_EQ(Child<TRangeEdit>(w, "reLimit")->Value(), 3);
    Click(w, "btOK");
  });
  ASSERT_TRUE(d.Execute(s, EncodeDateTime(2026, 12, 13, 8, 0, 0)));
  EXPECT_EQ(s.MinutesInterval, 120);
  EXPECT_EQ(s.MinutesDuration, 90);
  EXPECT_EQ(s.MinutesLimit, 3 * 1440);
  EXPECT_FALSE(s.PowerOnly);
  EXPECT_FALSE(s.StopBattery);
  EXPECT_DOUBLE_EQ(s.EndDate, EncodeDateTime(2027, 5, 1, 18, 30, 0));

  // Without an end, the field offers a year ahead at noon.
  TAdvancedSettings none;
  Modal.Expect([](QWidget* w) {
    EXPECT_FALSE(Child<QDateTimeEdit>(w, "dtExpire")->isEnabled());
    EXPECT_EQ(Child<QDateTimeEdit>(w, "dtExpire")->dateTime(), QDateTime(QDate(2027, 12, 13), QTime(12, 0)));
    Click(w, "btCancel");
  });
  EXPECT_FALSE(d.Execute(none, EncodeDateTime(2026, 12, 13, 8, 0, 0)));
}
