/*
 * Helpers shared by the forms: field help on F11, tab stops for screen readers, focus on the first
 * control, the light or dark application style, and the standard OK/Cancel row. PrepareForm
 * attaches one key filter to each window. F11 there asks FieldHelpText for the focused control's
 * tool tip, group title, buddy label or placeholder, and shows it. ApplyStyle records the
 * platform's light style and palette on its first call, before changing anything. It later
 * switches between that style and Fusion with a dark palette, both wrapped in TArcavoStyle.
 */
#include "common/ui/FormHelpers.h"

#include "common/ui/ArcavoStyle.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ProcessValues.h"
#include "common/base/Translate.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

namespace {

// "&Name" shows as "Name"; "&&" is a literal ampersand.
QString WithoutMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An "&" drops itself and keeps the next character, whatever it is. So "&&Save" gives "&Save",
    // "Save &As" gives "Save As", and a trailing "&" vanishes.
    if (text[i] == u'&' && ++i == text.size()) break;
    out += text[i];
  }
  return out;
}

const QLabel* BuddyLabelOf(const QWidget* control) {
  const QWidget* window = control->window();
  // Searches every label in the window, because a buddy label need not share the control's parent.
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy() == control) return label;
  return nullptr;
}

const QGroupBox* EnclosingGroup(const QWidget* control) {
  // Stops at the window, so a group box of an outer window never counts.
  for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group;
  return nullptr;
}

// The inner line edit of a spin box or combo box stands for its owner.
const QWidget* HelpOwner(const QWidget* control) {
  const QWidget* parent = control->parentWidget();
  // Any child of a spin box or combo box is replaced by that box, so the box's tool tip and
  // placeholder are used.
  if (parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)))
    return parent;
  return control;
}

QString PlaceholderOf(const QWidget* control) {
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->placeholderText();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->placeholderText();
  if (auto* e = qobject_cast<const QTextEdit*>(control)) return e->placeholderText();
  // Only an editable combo box has a line edit, and so a placeholder.
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->lineEdit() ? c->lineEdit()->placeholderText() : QString();
  return {};
}

bool IsEdit(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
         qobject_cast<const QTextEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
         (qobject_cast<const QComboBox*>(control) && static_cast<const QComboBox*>(control)->isEditable());
}

// F11 anywhere inside the window it belongs to; lives as long as the window.
class TFieldHelpKey : public QObject {
public:
  // Parented to the window, so Qt deletes it with the window. The filter sits on the application
  // because key presses go to whichever child has focus.
  explicit TFieldHelpKey(QWidget* window) : QObject(window), FWindow(window) {
    setObjectName("FieldHelpKey");
    qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning false passes every other event on untouched.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F11) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Each prepared window has its own filter, so only the filter of the window owning the target
    // widget answers and consumes the key.
    if (!widget || widget->window() != FWindow) return false;
    ShowFieldHelp(FWindow);
    return true;
  }

private:
  QWidget* FWindow;
};

void MakeTabStop(QWidget* w) {
  // Widgets that already take Tab focus keep their policy.
  if (!(w->focusPolicy() & Qt::TabFocus)) w->setFocusPolicy(Qt::StrongFocus);
}

struct TLightStyle {
  bool Captured = false;
  QString Name;
  QPalette Palette;
};
// Filled once by CaptureLightStyle and never overwritten, so every later switch to light mode
// restores the platform's own style and palette.
TLightStyle LightStyle;
bool DarkActive = false;

void CaptureLightStyle() {
  // Needs a running application. The Captured flag keeps a dark style from ever being recorded as
  // the light one.
  if (LightStyle.Captured || !qApp) return;
  LightStyle.Captured = true;
  LightStyle.Name = StyleName();
  LightStyle.Palette = QApplication::palette();
}

QPalette DarkPalette() {
  QPalette p;
  // HighlightedText is black against the accent blue; TArcavoStyle's help glyph swaps that black
  // for white.
  const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230), accent(42, 130, 218);
  const QColor disabled(127, 127, 127);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  // Frames and disabled fields: clearly apart from both text and background.
  p.setColor(QPalette::Mid, QColor(115, 115, 115));
  // Disabled fields take the window colour instead of the darker base.
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Link, accent);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, Qt::black);
  p.setColor(QPalette::Disabled, QPalette::Text, disabled);
  p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
  return p;
}

// The text colour that goes with a background role.
QPalette::ColorRole FontRoleOf(QPalette::ColorRole role) {
  switch (role) {
    case QPalette::Window: return QPalette::WindowText;
    case QPalette::Base:
    case QPalette::AlternateBase: return QPalette::Text;
    case QPalette::Button: return QPalette::ButtonText;
    case QPalette::Highlight: return QPalette::HighlightedText;
    case QPalette::ToolTipBase: return QPalette::ToolTipText;
    // Roles that are not backgrounds come back unchanged.
    default: return role;
  }
}

}  // namespace

QString FieldHelpText(const QWidget* Control) {
  // Sources in order: a radio button uses its enclosing group's title, else its tool tip. A line
  // edit with a buddy label uses its tool tip, else the label text. Other edits use the
  // placeholder, else the tool tip. Anything else uses its tool tip.
  if (!Control) return {};
  Control = HelpOwner(Control);
  const QString hint = Control->toolTip();
  if (qobject_cast<const QRadioButton*>(Control)) {
    if (const QGroupBox* group = EnclosingGroup(Control); group && !group->title().isEmpty())
      return WithoutMnemonic(group->title());
    return hint;
  }
  if (qobject_cast<const QLineEdit*>(Control)) {
    if (const QLabel* label = BuddyLabelOf(Control))
      return hint.isEmpty() ? WithoutMnemonic(label->text()) : hint;
  }
  if (IsEdit(Control)) {
    const QString placeholder = PlaceholderOf(Control);
    return placeholder.isEmpty() ? hint : placeholder;
  }
  return hint;
}

void ShowFieldHelp(QWidget* Window) {
  if (!Window) return;
  const QString text = FieldHelpText(Window->focusWidget());
  // Nothing is shown when no control has focus or the focused control has no help text.
  if (!text.isEmpty()) ShowMessageText(text, mdtCustom);
}

void PrepareForm(QWidget* Window) {
  if (!Window) return;
  // Looked up by object name among direct children, so calling PrepareForm again adds no second
  // filter.
  if (!Window->findChild<QObject*>("FieldHelpKey", Qt::FindDirectChildrenOnly)) new TFieldHelpKey(Window);
  // Labels and read-only text become tab stops only while a screen reader runs; otherwise the Tab
  // order stays as built.
  if (!ScreenReaderIsActive()) return;
  for (QLabel* label : Window->findChildren<QLabel*>()) MakeTabStop(label);
  for (QLineEdit* edit : Window->findChildren<QLineEdit*>())
    if (edit->isReadOnly()) MakeTabStop(edit);
  for (QPlainTextEdit* edit : Window->findChildren<QPlainTextEdit*>())
    if (edit->isReadOnly()) MakeTabStop(edit);
  for (QTextEdit* edit : Window->findChildren<QTextEdit*>())
    if (edit->isReadOnly()) MakeTabStop(edit);
}

void FocusFirstControl(QWidget* Page) {
  if (!Page) return;
  // Walks the focus chain from Page until it comes round to Page again, and focuses the first
  // descendant that is visible, enabled and reachable by Tab.
  for (QWidget* w = Page->nextInFocusChain(); w && w != Page; w = w->nextInFocusChain()) {
    if (!Page->isAncestorOf(w) || !w->isVisibleTo(Page->window()) || !w->isEnabled() ||
        !(w->focusPolicy() & Qt::TabFocus))
      continue;
    // An editable combo box hands its focus to its line edit.
    w->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool ScreenReaderIsActive() { return ScreenReaderActive || QAccessible::isActive(); }

void ApplyStyle(bool Dark) {
  // Does nothing in a plain QCoreApplication, where there are no widgets to style.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  CaptureLightStyle();
  // Returns early when the mode is unchanged and a TArcavoStyle is already installed. The style
  // check still lets the first call install the style for light mode.
  if (Dark == DarkActive && qobject_cast<TArcavoStyle*>(QApplication::style())) return;
  if (Dark) {
    // QApplication takes ownership of the new style, and TArcavoStyle takes ownership of its base.
    QApplication::setStyle(new TArcavoStyle(QStyleFactory::create("Fusion")));
    QApplication::setPalette(DarkPalette());
  } else {
    // QStyleFactory::create returns null for an unknown name, and Fusion is used instead.
    QStyle* light = QStyleFactory::create(LightStyle.Name);
    QApplication::setStyle(new TArcavoStyle(light ? light : QStyleFactory::create("Fusion")));
    QApplication::setPalette(LightStyle.Palette);
  }
  DarkActive = Dark;
}

bool DarkStyleActive() { return DarkActive; }

QString StyleName() {
  const QStyle* style = QApplication::style();
  // Reports the wrapped style's name, so the captured light name can be recreated through
  // QStyleFactory.
  if (const auto* own = qobject_cast<const TArcavoStyle*>(style)) style = own->baseStyle();
  return style ? style->name() : QString();
}

QColor StyleColor(QPalette::ColorRole Role, const QColor& Default) {
  // In light mode the caller's own colour is returned unchanged.
  return DarkActive ? QApplication::palette().color(Role) : Default;
}

QColor StyleFontColor(QPalette::ColorRole Role, const QColor& Default) {
  // StyleFontColor(QPalette::Base, Qt::black) gives the dark palette's Text, (230, 230, 230), in
  // dark mode and black otherwise.
  return DarkActive ? QApplication::palette().color(FontRoleOf(Role)) : Default;
}

QLabel* NewDescriptorLabel(QWidget* Dialog) {
  auto* label = new QLabel(Dialog);
  label->setObjectName("lbDescriptor");
  label->setTextFormat(Qt::PlainText);
  return label;
}

QHBoxLayout* NewOkCancelRow(QDialog* Dialog, QPushButton** Cancel) {
  auto* ok = new QPushButton(QString::fromStdString(TrDialogs("OK")), Dialog);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromStdString(TrDialogs("Cancel")), Dialog);
  cancel->setObjectName("btCancel");
  QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  // The row is not added to any layout; the caller places it.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  // Cancel may be null when the caller needs no handle on the button.
  if (Cancel) *Cancel = cancel;
  return row;
}
