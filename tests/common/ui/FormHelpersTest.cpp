/*
 * Tests the form helpers. These cover the help text FieldHelpText picks for each kind of control,
 * the F11 help window that PrepareForm installs, and the tab stops PrepareForm adds when a screen
 * reader is active. They also cover switching between the dark style and the light style the
 * application started with. Widgets are built in memory and checked through their properties,
 * focus policies or grabbed pixels. The style tests change the process-wide palette and style, so
 * each one ends back in the light style.
 */
#include "common/ProcessValues.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/ShowMessageDlg.h"
#include "support/ui/ModalAnswers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A small form with one control of every kind the field help knows.
struct HelpForm {
  QWidget Window;
  // The group's title, with its & mnemonic marker removed, is the help text for radio buttons
  // inside it.
  QGroupBox* Group = new QGroupBox("&Overwrite", &Window);
  QRadioButton* Radio = new QRadioButton("Always", Group);
  QRadioButton* LooseRadio = new QRadioButton("Loose", &Window);
  // The constructor ties each label to its edit with setBuddy; an edit without a hint then takes
  // its label's text as help.
  QLabel* NameLabel = new QLabel("&Name:", &Window);
  QLineEdit* Name = new QLineEdit(&Window);
  QLabel* PathLabel = new QLabel("&Path:", &Window);
  QLineEdit* Path = new QLineEdit(&Window);
  QLineEdit* Search = new QLineEdit(&Window);
  QLineEdit* Plain = new QLineEdit(&Window);
  QPlainTextEdit* Notes = new QPlainTextEdit(&Window);
  QSpinBox* Count = new QSpinBox(&Window);
  QCheckBox* Check = new QCheckBox("Keep", &Window);
  QPushButton* Bare = new QPushButton("Go", &Window);

  HelpForm() {
    auto* layout = new QVBoxLayout(&Window);
    for (QWidget* w : std::initializer_list<QWidget*>{Group, LooseRadio, NameLabel, Name, PathLabel, Path, Search, Plain,
                                                      Notes, Count, Check, Bare})
      layout->addWidget(w);
    // Installing a layout on the group first is what makes Group->layout() non-null on the next
    // line.
    new QVBoxLayout(Group);
    Group->layout()->addWidget(Radio);
    Radio->setToolTip("radio hint");
    LooseRadio->setToolTip("loose radio hint");
    NameLabel->setBuddy(Name);
    PathLabel->setBuddy(Path);
    Path->setToolTip("Folder to restore into");
    // On a labelled edit that has a hint, this placeholder must lose to the hint.
    Path->setPlaceholderText("not used for labelled edits");
    Search->setPlaceholderText("Text to look for");
    Search->setToolTip("search hint");
    Plain->setToolTip("plain hint");
    Notes->setPlaceholderText("Notes placeholder");
    Count->setToolTip("Number of seconds");
    Check->setToolTip("Keep empty folders");
  }
};

}  // namespace

TEST(FieldHelp, TextDependsOnTheKindOfControl) {
  HelpForm f;
  struct Case {
    const char* Name;
    QWidget* Control;
    const char* Expected;
  };
  const Case cases[] = {
      {"radio button in a group: the group's title", f.Radio, "Overwrite"},
      {"radio button outside a group: its hint", f.LooseRadio, "loose radio hint"},
      {"labelled edit without hint: the label", f.Name, "Name:"},
      {"labelled edit with hint: the hint", f.Path, "Folder to restore into"},
      {"edit with placeholder: the placeholder", f.Search, "Text to look for"},
      {"edit without placeholder: the hint", f.Plain, "plain hint"},
      {"text area: its placeholder", f.Notes, "Notes placeholder"},
      {"number field: its hint", f.Count, "Number of seconds"},
      {"inner line of a number field: the field's hint", f.Count->findChild<QLineEdit*>(), "Number of seconds"},
      {"other control: its hint", f.Check, "Keep empty folders"},
      {"control without hint", f.Bare, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Control, nullptr);
    EXPECT_EQ(FieldHelpText(c.Control).toStdString(), c.Expected);
  }
  // A null control yields empty help rather than failing.
  EXPECT_TRUE(FieldHelpText(nullptr).isEmpty());
}

TEST(FieldHelp, F11ShowsTheFocusedControlsHelpOnlyInPreparedWindows) {
  HelpForm f;
  PrepareForm(&f.Window);
  PrepareForm(&f.Window);  // twice must not show the help twice
  f.Window.show();
  f.Name->setFocus();
  int shown = 0;
  {
    TModalAnswers answer;
    // F11 pressed inside the help window must not open help for the help window itself; after the
    // block no message window remains, as checked below.
    answer.ExpectOf<TShowMsgDialog>([&](TShowMsgDialog* d) {
      ++shown;
      EXPECT_EQ(d->findChild<QLabel*>("stInfo")->text(), "Name:");
      EXPECT_TRUE(d->RunTimer());
      EXPECT_TRUE(d->findChild<QPushButton*>("btClose")->isHidden());
      QTest::keyClick(d->findChild<QLabel*>("stInfo"), Qt::Key_F11);
    });
    // Name has no tooltip, so the expected help is its label text "Name:".
    QTest::keyClick(f.Name, Qt::Key_F11);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ShownMessageWindow(), nullptr);

  // No help text: no window. Another window without PrepareForm: no help.
  HelpForm other;
  other.Window.show();
  other.Name->setFocus();
  // Bare has no help text, so F11 opens nothing; other's window was never prepared, so F11 there
  // is ignored too.
  f.Bare->setFocus();
  TModalAnswers none;
  QTest::keyClick(f.Bare, Qt::Key_F11);
  QTest::keyClick(other.Name, Qt::Key_F11);
  EXPECT_FALSE(none.Answered());
}

TEST(FieldHelp, ScreenReaderMakesStaticTextsAndReadOnlyFieldsTabStops) {
  // ScreenReaderActive is process-wide, so it is restored at the end.
  const bool saved = ScreenReaderActive;
  const auto build = [](QWidget& w) {
    new QLabel("Static", &w);
    auto* ro = new QLineEdit(&w);
    ro->setObjectName("readOnly");
    ro->setReadOnly(true);
    // NoFocus gives the read-only fields no tab stop to start with, so any tab stop afterwards
    // comes from PrepareForm.
    ro->setFocusPolicy(Qt::NoFocus);
    auto* rw = new QLineEdit(&w);
    rw->setObjectName("editable");
    rw->setFocusPolicy(Qt::ClickFocus);
    auto* text = new QTextEdit(&w);
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(&w);
    // A label inside a nested widget checks that PrepareForm reaches below direct children.
    new QLabel("Nested", inner);
  };
  const auto tabStop = [](const QWidget* c) { return (c->focusPolicy() & Qt::TabFocus) != 0; };

  ScreenReaderActive = false;
  // The plain half is skipped whenever ScreenReaderIsActive still reports a reader with the flag
  // cleared.
  if (!ScreenReaderIsActive()) {
    QWidget plain;
    build(plain);
    PrepareForm(&plain);
    for (QLabel* l : plain.findChildren<QLabel*>()) EXPECT_FALSE(tabStop(l));
    EXPECT_FALSE(tabStop(plain.findChild<QLineEdit*>("readOnly")));
  }

  ScreenReaderActive = true;
  EXPECT_TRUE(ScreenReaderIsActive());
  QWidget reader;
  build(reader);
  PrepareForm(&reader);
  // findChildren searches recursively, so both the direct and the nested label count.
  ASSERT_EQ(reader.findChildren<QLabel*>().size(), 2);
  for (QLabel* l : reader.findChildren<QLabel*>()) EXPECT_TRUE(tabStop(l)) << l->text().toStdString();
  EXPECT_TRUE(tabStop(reader.findChild<QLineEdit*>("readOnly")));
  EXPECT_TRUE(tabStop(reader.findChild<QTextEdit*>()));
  // Editable fields keep what their window chose.
  EXPECT_EQ(reader.findChild<QLineEdit*>("editable")->focusPolicy(), Qt::ClickFocus);
  ScreenReaderActive = saved;
}

TEST(Style, DarkAndBackToTheLightStyleOfTheStart) {
  // Starting from the light style records its name and palette as the reference the dark style
  // must return to.
  ApplyStyle(false);
  const QString lightName = StyleName();
  const QPalette light = QApplication::palette();
  EXPECT_FALSE(DarkStyleActive());
  // Outside the dark style both colour helpers return the fallback passed in, here magenta.
  EXPECT_EQ(StyleColor(QPalette::Base, Qt::magenta), QColor(Qt::magenta));
  EXPECT_EQ(StyleFontColor(QPalette::Base, Qt::magenta), QColor(Qt::magenta));

  ApplyStyle(true);
  EXPECT_TRUE(DarkStyleActive());
  EXPECT_EQ(StyleName().toLower(), "fusion");
  const QPalette dark = QApplication::palette();
  EXPECT_LT(dark.color(QPalette::Window).lightness(), 100);
  EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 150);
  EXPECT_EQ(StyleColor(QPalette::Base, Qt::magenta), dark.color(QPalette::Base));
  // In the dark style StyleFontColor gives the text colour that belongs to the role: Text for
  // Base, HighlightedText for Highlight.
  EXPECT_EQ(StyleFontColor(QPalette::Base, Qt::magenta), dark.color(QPalette::Text));
  EXPECT_EQ(StyleFontColor(QPalette::Highlight, Qt::magenta), dark.color(QPalette::HighlightedText));
  ApplyStyle(true);  // already dark: unchanged
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.color(QPalette::Window));

  ApplyStyle(false);
  EXPECT_FALSE(DarkStyleActive());
  EXPECT_EQ(StyleName(), lightName);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
  EXPECT_EQ(QApplication::palette().color(QPalette::Text), light.color(QPalette::Text));
}

namespace {
// The lightest pixel of a widget drawn on its own in the active style.
int LightestIn(QWidget& W, const QRect& Area) {
  // Polishing applies the active style before anything is measured, and resizing to the size hint
  // gives the grab a real size.
  W.ensurePolished();
  W.resize(W.sizeHint());
  const QImage image = W.grab().toImage();
  int lightest = 0;
  // Both loops also stop at the image edge, so an area larger than the widget is clipped, and an
  // area with no overlap gives 0.
  for (int y = Area.top(); y <= Area.bottom() && y < image.height(); ++y)
    for (int x = Area.left(); x <= Area.right() && x < image.width(); ++x)
      lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
  return lightest;
}
}  // namespace

// In the dark style every mark and glyph stands out from the background:
// empty check boxes and radio buttons have a light outline, a chosen radio
// button a dot of the highlight colour, the run glyphs the text colour.
TEST(Style, DarkMarksAndGlyphsAreVisible) {
  ApplyStyle(true);
  const int window = QApplication::palette().color(QPalette::Window).lightness();
  QCheckBox box;
  QRadioButton radio;
  // The indicator is taken to sit in the top-left 18 pixels, capped at the check box's height.
  const QRect mark(0, 0, 18, std::min(18, box.sizeHint().height()));
  // The outline must be at least 80 lightness steps brighter than the window background.
  EXPECT_GT(LightestIn(box, mark), window + 80);
  EXPECT_GT(LightestIn(radio, mark), window + 80);
  radio.setChecked(true);
  radio.resize(radio.sizeHint());
  const QImage chosen = radio.grab().toImage();
  const int indicator = radio.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &radio);
  ASSERT_GT(indicator, 0);
  // Half the indicator width across and half the image height down lands in the chosen dot.
  const QPoint centre(indicator / 2, chosen.height() / 2);
  EXPECT_EQ(QColor(chosen.pixel(centre)).name(), QApplication::palette().color(QPalette::Highlight).name());
  for (const QStyle::StandardPixmap glyph : {QStyle::SP_MediaPlay, QStyle::SP_MediaStop, QStyle::SP_MediaPause}) {
    const QImage image = QApplication::style()->standardIcon(glyph).pixmap(16, 16).toImage();
    // High alpha makes sure the sampled pixel belongs to the glyph, not to a transparent
    // background whose colour would mean nothing.
    EXPECT_GT(QColor(image.pixel(5, 8)).lightness(), 150) << glyph;
    EXPECT_GT(QColor::fromRgba(image.pixel(5, 8)).alpha(), 200) << glyph;
  }
  ApplyStyle(false);
  // The light style draws the same glyphs in its own dark text colour.
  const QImage play = QApplication::style()->standardIcon(QStyle::SP_MediaPlay).pixmap(16, 16).toImage();
  EXPECT_LT(QColor(play.pixel(5, 8)).lightness(), 100);
  EXPECT_GT(QColor::fromRgba(play.pixel(5, 8)).alpha(), 200);
}
