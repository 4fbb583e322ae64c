/*
 * A read-only text viewer window: it reads a file through ReadViewerFile, decodes it with the
 * chosen code page and shows it in a non-wrapping QPlainTextEdit, with buttons to jump between
 * section or error markers, search, change font and code page, print, delete selected text
 * (rewriting the file) or delete the whole file. Execute fills in the captions, markers and
 * visible buttons, then shows the window modally or not. showEvent fills the code page list,
 * resolves the printer and calls FullLoad, which places the caret on line FLPos or at the end. An
 * application-wide event filter handles Ctrl+F, F3 and Delete for this window. LoadViewSettings
 * reads place, size and font from an ini file, and the destructor writes them back to that same
 * file.
 */
#include "common/ui/ShowTextDialog.h"

#include "common/ui/FileChooser.h"
#include "common/ui/FormHelpers.h"
#include "common/ui/MemoPrinting.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/TextFindDialog.h"
#include "common/ui/WindowPlacement.h"
#include "common/base/AtomicFile.h"
#include "common/fs/FileUtils.h"
#include "common/base/IniFileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/TextCodec.h"
#include "common/base/Translate.h"
#include "common/ViewerText.h"
#include "common/fs/WinError.h"

#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

namespace {
// Translates through the dialogs catalogue and converts the result from std::string to QString.
QString TrD(const char* Text) { return QString::fromStdString(TrDialogs(Text)); }
// Arguments are filled into the translated format, not the untranslated one, so the translation
// decides where they appear.
QString TrFmt(const char* Format, std::initializer_list<TFormatArg> Args) {
  return QString::fromStdString(SafeFormat(TrDialogs(Format), Args));
}

// Height of every toolbar button; pnTop is 4 px taller, so the buttons placed at y = 2 leave 2 px
// above and below.
constexpr int ButtonHeight = 28;
constexpr int GlyphButtonWidth = 30;
// The initial window size; FLWidth starts from this width until a hide or the ini file replaces
// it.
constexpr int ClientWidth = 845;
constexpr int ClientHeight = 520;

// A small glyph drawn from text, for buttons without a standard icon.
QIcon TextIcon(const QString& Text, const QColor& Color) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QFont f = p.font();
  // A fixed pixel size keeps the glyph inside the 24 x 24 pixmap whatever point size the painter's
  // default font has.
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Color);
  p.drawText(pm.rect(), Qt::AlignCenter, Text);
  return QIcon(pm);
}

// Packs the style into the FontStyle ini value: bold 1, italic 2, underline 4, strike-out 8, so
// bold italic gives 3.
int FontStyleBits(const QFont& f) {
  return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

// The inverse of FontStyleBits: each of the four flags is set or cleared, so a Style of 0 clears
// all of them.
void ApplyFontStyle(QFont& f, int Style) {
  f.setBold(Style & 1);
  f.setItalic(Style & 2);
  f.setUnderline(Style & 4);
  f.setStrikeOut(Style & 8);
}
}  // namespace

TShowTextDialog::TShowTextDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ShowTextDialog");
  // A top-level window with minimize, maximize and close buttons, even though it derives from
  // QDialog.
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);

  pnTop = new QWidget(this);
  pnTop->setObjectName("pnTop");
  pnTop->setFixedHeight(ButtonHeight + 4);
  // Must follow the creation of pnTop, because AddButton makes each button a child of pnTop.
  BuildButtons();

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  // With no wrapping, each document block is one visible line; SearchStep relies on this when it
  // reads the scroll value as a line number.
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont memoFont("Courier New", 8);
  // If Courier New is missing, the style hint lets the font matching fall back to another
  // monospaced family.
  memoFont.setStyleHint(QFont::TypeWriter);
  Memo->setFont(memoFont);
  // The selection stays visible while the text area has no focus.
  QPalette pal = Memo->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  Memo->setPalette(pal);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusPanel0 = new QLabel(StatusBar);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setMinimumWidth(200);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setMinimumWidth(50);
  StatusBar->addWidget(StatusPanel0);
  // The stretch of 1 gives StatusPanel1 the rest of the bar; Navigate writes its "no further"
  // messages there.
  StatusBar->addWidget(StatusPanel1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnTop);
  layout->addWidget(Memo, 1);
  layout->addWidget(StatusBar);

  FFindDialog = new TTextFindDialog(this);
  // Find Next in the find dialog searches in the direction set there, since Reverse is false.
  connect(FFindDialog, &TTextFindDialog::FindNext, this, [this] { FindAgain(false); });

  ListSelectDialog = new QListWidget(this);
  ListSelectDialog->setObjectName("CodePageList");
  // As a popup, the code page list closes when the user clicks outside it.
  ListSelectDialog->setWindowFlags(Qt::Popup);
  ListSelectDialog->setSortingEnabled(false);
  connect(ListSelectDialog, &QListWidget::itemClicked, this, &TShowTextDialog::CodePageChosen);
  // A double click sends both signals; the first one hides the list, and the visibility check in
  // CodePageChosen makes the second one return without reloading.
  connect(ListSelectDialog, &QListWidget::itemActivated, this, &TShowTextDialog::CodePageChosen);

  connect(Memo, &QPlainTextEdit::cursorPositionChanged, this, &TShowTextDialog::UpdateStatus);
  connect(Memo, &QPlainTextEdit::textChanged, this, &TShowTextDialog::UpdateStatus);

  resize(ClientWidth, ClientHeight);
  FLWidth = ClientWidth;
  // Installed on the application so that key events reach eventFilter whichever child widget has
  // focus; eventFilter keeps only those of widgets in this window.
  qApp->installEventFilter(this);
  PrepareForm(this);
  UpdateStatus();
}

TShowTextDialog::~TShowTextDialog() {
  // FIniName is set only by LoadViewSettings, so nothing is written unless settings were read from
  // an existing file that still exists now.
  if (FIniName.empty() || !FileExists(FIniName)) return;
  auto ini = TUnicodeIniFile::CreateForWrite(FIniName);
  ini->WriteInteger("View", "Top", pos().y());
  ini->WriteInteger("View", "Left", pos().x());
  ini->WriteInteger("View", "Height", height());
  ini->WriteInteger("View", "Width", width());
  const QFont f = Memo->font();
  ini->WriteString("View", "FontName", f.family().toStdString());
  ini->WriteInteger("View", "FontSize", f.pointSize());
  ini->WriteInteger("View", "FontStyle", FontStyleBits(f));
  try {
    // Save can throw EIniWriteError, which must not escape a destructor.
    ini->Save();
  } catch (const EIniWriteError& e) {
    // The program is closing: there is no window left to report to.
    qWarning("%s", e.what());
  }
}

QToolButton* TShowTextDialog::AddButton(const char* Name, const QString& Caption, const QString& Hint) {
  auto* b = new QToolButton(pnTop);
  b->setObjectName(Name);
  b->setText(Caption);
  b->setToolTip(Hint);
  // Tab focus only: a mouse click does not move focus away from the text area, so keyboard
  // handling stays with Memo.
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

void TShowTextDialog::BuildButtons() {
  QStyle* st = style();
  // Glyphs drawn by TextIcon use the button text colour, so they match the style in use; the error
  // arrows use red instead.
  const QColor text = palette().color(QPalette::ButtonText);
  OpenBtn = AddButton("OpenBtn", TrD(N_("&Open")), QString());
  OpenBtn->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  UpdateBtn = AddButton("UpdateBtn", QString(), TrD(N_("Update")));
  UpdateBtn->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
  FontBtn = AddButton("FontBtn", QString(), TrD(N_("Select font")));
  FontBtn->setIcon(TextIcon("Aa", text));
  EncBtn = AddButton("EncBtn", QString(), TrD(N_("Select codepage")));
  EncBtn->setIcon(TextIcon(QString::fromUtf8("Ä"), text));
  PrintBtn = AddButton("PrintBtn", TrD(N_("&Print")), QString());
  DeleteBtn = AddButton("DeleteBtn", TrD(N_("&Delete")), QString());
  DeleteBtn->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
  SearchBtn = AddButton("SearchBtn", TrD(N_("&Search")), QString());
  PrevSectBtn = AddButton("PrevSectBtn", QString(), TrD(N_("Go to previous section")));
  PrevSectBtn->setIcon(TextIcon(QString::fromUtf8("§↑"), text));
  NextSectBtn = AddButton("NextSectBtn", QString(), TrD(N_("Go to next section")));
  NextSectBtn->setIcon(TextIcon(QString::fromUtf8("§↓"), text));
  PrevErrBtn = AddButton("PrevErrBtn", QString(), TrD(N_("Go to previous error")));
  PrevErrBtn->setIcon(TextIcon(QString::fromUtf8("!↑"), QColor(200, 0, 0)));
  NextErrBtn = AddButton("NextErrBtn", QString(), TrD(N_("Go to next error")));
  NextErrBtn->setIcon(TextIcon(QString::fromUtf8("!↓"), QColor(200, 0, 0)));
  EndeBtn = AddButton("EndeBtn", TrD(N_("Close")), QString());
  EndeBtn->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));

  for (QToolButton* b : {OpenBtn, PrintBtn, DeleteBtn, SearchBtn, EndeBtn}) {
    // Print and Search get no icon, so they show text only; the others show their icon beside the
    // caption.
    b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    // Captioned buttons are at least 80 px wide, or wider when the translated caption needs more
    // room.
    b->setFixedSize(std::max(80, b->sizeHint().width() + 8), ButtonHeight);
  }
  for (QToolButton* b : {UpdateBtn, FontBtn, EncBtn, PrevSectBtn, NextSectBtn, PrevErrBtn, NextErrBtn})
    b->setFixedSize(GlyphButtonWidth, ButtonHeight);

  connect(OpenBtn, &QToolButton::clicked, this, &TShowTextDialog::OpenFile);
  // Update reloads the current file through FullLoad, which also moves the caret to FLPos or to
  // the end again.
  connect(UpdateBtn, &QToolButton::clicked, this, [this] { FullLoad(FTextName); });
  connect(FontBtn, &QToolButton::clicked, this, &TShowTextDialog::SelectFont);
  connect(EncBtn, &QToolButton::clicked, this, &TShowTextDialog::ShowCodePages);
  connect(PrintBtn, &QToolButton::clicked, this, &TShowTextDialog::PrintText);
  connect(DeleteBtn, &QToolButton::clicked, this, &TShowTextDialog::DeleteClicked);
  connect(SearchBtn, &QToolButton::clicked, this, &TShowTextDialog::ShowFind);
  connect(PrevSectBtn, &QToolButton::clicked, this, [this] { Navigate(FSectText, false, false); });
  connect(NextSectBtn, &QToolButton::clicked, this, [this] { Navigate(FSectText, true, false); });
  connect(PrevErrBtn, &QToolButton::clicked, this, [this] { Navigate(FErrText, false, true); });
  connect(NextErrBtn, &QToolButton::clicked, this, [this] { Navigate(FErrText, true, true); });
  // Close is not part of LayoutButtons: it is always shown and kept at the right edge by
  // PlaceCloseButton.
  connect(EndeBtn, &QToolButton::clicked, this, &QDialog::reject);
}

void TShowTextDialog::LayoutButtons(TShowDlgButtons Buttons) {
  // UpdateBtn shares sbOpen with OpenBtn, and each previous/next pair shares one flag, so these
  // buttons are shown or hidden together.
  const std::pair<QToolButton*, TShowDlgBtn> order[] = {
      {OpenBtn, sbOpen},         {UpdateBtn, sbOpen},       {FontBtn, sbFont},         {EncBtn, sbCodepage},
      {PrintBtn, sbPrint},       {DeleteBtn, sbErase},      {SearchBtn, sbSearch},     {PrevSectBtn, sbSection},
      {NextSectBtn, sbSection},  {PrevErrBtn, sbError},     {NextErrBtn, sbError},
  };
  int x = 2;
  for (const auto& [button, flag] : order) {
    const bool shown = Buttons & ShowDlgButton(flag);
    button->setVisible(shown);
    if (!shown) continue;
    button->move(x, 2);
    // Example: Open, 80 px wide, sits at x = 2, so Update follows at 81 and Font at 110 (81 + 30 -
    // 1); hidden buttons take no room.
    x += button->width() - 1;  // neighbours overlap by one pixel
  }
  PlaceCloseButton();
}

// Keeps a 2 px gap from the panel's right edge; it runs on every resize because pnTop follows the
// window width.
void TShowTextDialog::PlaceCloseButton() { EndeBtn->move(pnTop->width() - EndeBtn->width() - 2, 2); }

void TShowTextDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceCloseButton();
}

void TShowTextDialog::Execute(const QString& Title, const QString& TextDatei, const QString& PrevCap1,
                              const QString& NextCap1, const QString& SrchText1, const QString& PrevCap2,
                              const QString& NextCap2, const QString& SrchText2, const QString& Filter,
                              QPoint APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                              const TPrinterSettings& PrtSettings, int CodePage) {
  // The printer settings are kept for the later call to ResolvePrinter in showEvent and for
  // PrintText.
  FPrinterSettings = PrtSettings;
  Execute(Title, TextDatei, PrevCap1, NextCap1, SrchText1, PrevCap2, NextCap2, SrchText2, Filter, APos, Line,
          DlgType, Buttons, CodePage);
}

void TShowTextDialog::Execute(const QString& Title, const QString& TextDatei, const QString& PrevCap1,
                              const QString& NextCap1, const QString& SrchText1, const QString& PrevCap2,
                              const QString& NextCap2, const QString& SrchText2, const QString& Filter,
                              QPoint APos, int Line, TShowDlgType DlgType, TShowDlgButtons Buttons,
                              int CodePage) {
  const bool exists = FileExists(TextDatei.toStdString());
  // A window already on screen keeps its title base, markers, buttons and code page; a missing
  // file only brings the window to the front.
  if (isVisible()) {
    // Only the file changes; the caption names it next to the old title.
    if (exists) {
      setWindowTitle(FTitle + " [" + TextDatei + "]");
      FullLoad(TextDatei);
    }
    raise();
    activateWindow();
    return;
  }
  // A place read from the ini file takes precedence over APos.
  if (!FPosFromIni) PlaceWindow(this, APos, false);
  FTitle = Title;
  setWindowTitle(Title + " [" + TextDatei + "]");
  FFilter = Filter;
  FLPos = Line;
  FSectText = SrchText1;
  // Empty captions keep the tooltips set in BuildButtons.
  if (!PrevCap1.isEmpty()) PrevSectBtn->setToolTip(PrevCap1);
  if (!NextCap1.isEmpty()) NextSectBtn->setToolTip(NextCap1);
  FErrText = SrchText2;
  if (!PrevCap2.isEmpty()) PrevErrBtn->setToolTip(PrevCap2);
  if (!NextCap2.isEmpty()) NextErrBtn->setToolTip(NextCap2);
  LayoutButtons(Buttons);
  // The list is built only once, with a translated "Automatic" entry; showEvent copies it into
  // ListSelectDialog.
  if ((Buttons & ShowDlgButton(sbCodepage)) && FCodePageList.empty())
    FCodePageList = BuildCodePageList(TrDialogs("Automatic"));
  // The argument is used only while no code page is set, so a page chosen earlier in the list
  // survives later calls.
  if (FCodePage == 0) FCodePage = CodePage;
  FDlgType = DlgType;
  // The window is not shown and FTextName keeps the name of the previous file.
  if (!exists) {
    ShowErrorText(TrD(N_("File: ")) + TrFmt(N_("\"%s\" not found!"), {TextDatei.toStdString()}), 0);
    return;
  }
  FTextName = TextDatei;
  // exec blocks until the window closes; show returns at once. In both cases showEvent does the
  // loading.
  if (DlgType == stModal) {
    exec();
  } else {
    show();
  }
}

void TShowTextDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example a restore after minimizing,
  // and must not reload the file or reset the caret.
  if (event->spontaneous()) return;
  ListSelectDialog->clear();
  for (const TCodePageEntry& e : FCodePageList) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.Name), ListSelectDialog);
    item->setData(Qt::UserRole, e.CodePage);
  }
  ResolvePrinter();
  // Restores the width kept at the last hide; the height is left as it is.
  resize(FLWidth, height());
  KeepOnScreen(this);
  FullLoad(FTextName);
  raise();
  activateWindow();
}

void TShowTextDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Minimizing hides spontaneously and is ignored, so only a real close records the width.
  if (!event->spontaneous()) FLWidth = width();
}

void TShowTextDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // On activation the text area takes focus, so the arrow keys and Delete act on the text.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Memo->setFocus();
}

// Keeps the saved printer name when that printer exists; otherwise it falls back to the default
// printer, and to an empty name when there is none. An empty name disables Print.
void TShowTextDialog::ResolvePrinter() {
  std::string& name = FPrinterSettings.PrtName;
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    name.clear();
  } else {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    name = info.isNull() ? std::string() : info.printerName().toStdString();
  }
  PrintBtn->setEnabled(!name.empty());
}

void TShowTextDialog::LoadViewSettings(const std::string& AIniName) {
  if (AIniName.empty() || !FileExists(AIniName)) return;
  // Setting FIniName here is what makes the destructor write the settings back.
  FIniName = AIniName;
  const TMemIniFile ini(AIniName);
  // Only a saved place counts: a window never shown has none of its own, and
  // taking it would open the viewer in the screen's corner instead of centred.
  FPosFromIni = ini.ValueExists("View", "Left") && ini.ValueExists("View", "Top");
  if (FPosFromIni) move(ini.ReadInteger("View", "Left", 0), ini.ReadInteger("View", "Top", 0));
  // A missing Width or Height keeps the current value.
  resize(ini.ReadInteger("View", "Width", width()), ini.ReadInteger("View", "Height", height()));
  FLWidth = width();
  QFont f = Memo->font();
  f.setFamily(QString::fromStdString(ini.ReadString("View", "FontName", f.family().toStdString())));
  const int size = ini.ReadInteger("View", "FontSize", f.pointSize());
  // A size of 0 or less is ignored; pointSize() is -1 for a pixel-sized font, so a missing key
  // then leaves the size unchanged.
  if (size > 0) f.setPointSize(size);
  // A missing FontStyle reads as 0 and clears all four style flags.
  ApplyFontStyle(f, ini.ReadInteger("View", "FontStyle", 0));
  Memo->setFont(f);
}

void TShowTextDialog::ReloadText() {
  // A hidden window loads its file in showEvent anyway.
  if (isVisible()) FullLoad(FTextName);
}

// ------------------------------------------------------------------ loading

bool TShowTextDialog::LoadData(const QString& F, bool ShowTooLarge) {
  // FTextName is updated before the read, so it names F even when loading fails.
  FTextName = F;
  const std::string name = F.toStdString();
  std::string data;
  const int rc = ReadViewerFile(name, data);
  if (rc == ERROR_FILE_TOO_LARGE) {
    // A file that is too large is reported inside the text area instead of a message window, and
    // only when ShowTooLarge is set.
    if (ShowTooLarge) SetMemoText("*** " + TrFmt(N_("Error loading file: \"%s\""), {name}));
    return false;
  }
  if (rc != ERROR_SUCCESS) {
    ShowErrorText(TrFmt(N_("Error loading file: \"%s\""), {name}) + "\r\n" + QString::fromStdString(WinErrorText(rc)));
    return false;
  }
  TViewerText text = DecodeViewerText(std::move(data), FCodePage);
  // After the warning, which points at the code page button, FCodePage becomes the ANSI code page
  // so later loads do not fail the same way.
  if (text.CodePageFailed) {
    ShowErrorAt(EncBtn->mapToGlobal(EncBtn->rect().bottomRight()), TrD(N_("Invalid code page - Windows default is used!")),
                dmActiveForm);
    FCodePage = static_cast<int>(AnsiCodePage());
  }
  SetMemoText(QString::fromStdString(text.Text));
  return true;
}

void TShowTextDialog::FullLoad(const QString& F) {
  if (!LoadData(F, true)) return;
  const int lines = LineCount();
  // FLPos is 1-based: FLPos 5 in a 100-line file selects block 4. Zero, negative values or a value
  // not below the line count put the caret at the end and scroll to the bottom.
  if (FLPos >= 1 && FLPos < lines) {
    QTextCursor c(Memo->document()->findBlockByNumber(FLPos - 1));
    Memo->setTextCursor(c);
    Memo->ensureCursorVisible();
  } else {
    MoveCaretToEnd(true);
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
  }
  UpdateStatus();
  // F3 after loading searches from the end towards the start.
  FFindDialog->SetDown(false);
}

void TShowTextDialog::SetMemoText(const QString& Text) {
  QString t = Text;
  // CRLF becomes LF so that a CR is not kept at the end of each line.
  t.replace("\r\n", "\n");
  // No repaints while the whole document is replaced.
  Memo->setUpdatesEnabled(false);
  Memo->setPlainText(t);
  Memo->setUpdatesEnabled(true);
}

int TShowTextDialog::LineCount() const {
  const QTextDocument* doc = Memo->document();
  const int blocks = doc->blockCount();
  // A text ending in a line break leaves an empty last block that is not counted: "a\nb\n" has 3
  // blocks and 2 lines, and an empty text has 0 lines.
  return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

QStringList TShowTextDialog::MemoLines() const {
  QStringList lines;
  for (QTextBlock b = Memo->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  // Same rule as LineCount, so "a\nb\n" gives the lines "a" and "b".
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TShowTextDialog::UpdateStatus() {
  const QTextCursor c = Memo->textCursor();
  // Uses the line where the selection starts, 1-based; with the caret at the end of "a\nb\n" this
  // gives "Line: 3 of 3", since the total is LineCount() + 1.
  const int line = Memo->document()->findBlock(c.selectionStart()).blockNumber() + 1;
  StatusPanel0->setText(TrFmt(N_(" Line: %u of %u"), {line, LineCount() + 1}));
}

void TShowTextDialog::MoveCaretToEnd(bool ScrollIntoView) {
  QScrollBar* v = Memo->verticalScrollBar();
  QScrollBar* h = Memo->horizontalScrollBar();
  // The scroll values are saved so that, without ScrollIntoView, the caret moves to the end while
  // the view stays put.
  const int vPos = v->value(), hPos = h->value();
  Memo->moveCursor(QTextCursor::End);
  if (ScrollIntoView) {
    Memo->ensureCursorVisible();
  } else {
    v->setValue(vPos);
    h->setValue(hPos);
  }
}

// --------------------------------------------------------- search, navigation

bool TShowTextDialog::SearchStep(const QString& Text, bool Reverse, bool ScrollMore) {
  QTextDocument::FindFlags flags;
  // The search goes backward when the dialog's Down flag equals Reverse. After a load, Down is
  // false, so F3 searches backward from the end and Shift+F3 searches forward.
  if (FFindDialog->Down() == Reverse) flags |= QTextDocument::FindBackward;
  if (FFindDialog->MatchCase()) flags |= QTextDocument::FindCaseSensitively;
  if (FFindDialog->WholeWord()) flags |= QTextDocument::FindWholeWords;
  // The search starts at the current cursor, and a match becomes the new selection, so the next
  // step continues past it. An empty text finds nothing.
  const QTextCursor found = Text.isEmpty() ? QTextCursor() : Memo->document()->find(Text, Memo->textCursor(), flags);
  if (found.isNull()) return false;
  Memo->setTextCursor(found);
  Memo->ensureCursorVisible();
  // In a text area without wrapping the scroll value is the first visible line.
  if (ScrollMore && Memo->verticalScrollBar()->value() < found.block().blockNumber()) {
    QScrollBar* v = Memo->verticalScrollBar();
    v->setValue(v->value() + 2);  // two lines after the match show
  }
  UpdateStatus();
  return true;
}

void TShowTextDialog::FindAgain(bool Reverse) {
  const QString text = FFindDialog->FindText();
  // When nothing is found, the caret and selection stay where they were.
  if (!SearchStep(text, Reverse, false)) ShowInfoText(TrFmt(N_("\"%s\" not found!"), {text.toStdString()}));
}

void TShowTextDialog::ShowFind() {
  // The find dialog opens at the top-right corner of the Search button and is not modal.
  const QPoint corner = SearchBtn->mapToGlobal(QPoint(SearchBtn->width(), 0));
  FFindDialog->move(corner);
  FFindDialog->show();
  FFindDialog->raise();
  FFindDialog->activateWindow();
}

void TShowTextDialog::Navigate(const QString& Marker, bool Down, bool Errors) {
  // The marker becomes the find text and Down sets the direction, so a later F3 repeats the same
  // marker search.
  FFindDialog->SetFindText(Marker);
  FFindDialog->SetDown(Down);
  // The dialog direction is used as is (Reverse false); ScrollMore is passed only when searching
  // down, to show lines after the match.
  if (SearchStep(Marker, false, Down)) {
    StatusPanel1->clear();
  } else {
    if (Down) {
      // After the last error the view stays where the user was reading.
      MoveCaretToEnd(!Errors);
    } else {
      QScrollBar* v = Memo->verticalScrollBar();
      const int vPos = v->value();
      // Going up without a match puts the caret at the start but restores the vertical scroll
      // position.
      Memo->moveCursor(QTextCursor::Start);
      v->setValue(vPos);
    }
    StatusPanel1->setText(Errors ? TrD(N_("No further errors!")) : TrD(N_("No further sections!")));
  }
  UpdateStatus();
}

bool TShowTextDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Receives every event in the application; only key events of widgets in this window are
  // handled.
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyPress) {
    // Only Shift, Ctrl and Alt count, so for example the keypad flag does not stop F3 from
    // working.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
      ShowFind();
      return true;
    }
    if (key->key() == Qt::Key_F3 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
      // Shift+F3 reverses the direction set in the find dialog.
      FindAgain(mods == Qt::ShiftModifier);
      return true;
    }
    // Any other key press passes on unchanged.
    return false;
  }
  if (widget == Memo || widget == Memo->viewport()) {
    // Runs on key release. Without auto-repeat, holding Delete asks only once. The Delete key
    // saves the file in the ANSI code page, while the Delete button saves it as UTF-8 with a BOM.
    if (key->key() == Qt::Key_Delete && !key->isAutoRepeat() && Memo->textCursor().hasSelection())
      DeleteSelection(false);
    // Each key release in the text area refreshes the line number, since keys such as Page Down
    // can move the caret.
    UpdateStatus();
  }
  return false;
}

// --------------------------------------------------------- font, file, code page

void TShowTextDialog::SelectFont() {
  bool ok = false;
  // Only monospaced fonts are offered; the choice is written to the ini file by the destructor.
  QFont f = QFontDialog::getFont(&ok, Memo->font(), this, TrD(N_("Select font")), QFontDialog::MonospacedFonts);
  if (!ok) return;
  // Example: a pick of 36 pt becomes 24 pt and 4 pt becomes 6 pt.
  f.setPointSize(std::clamp(f.pointSize(), 6, 24));
  Memo->setFont(f);
}

void TShowTextDialog::OpenFile() {
  TFileRequest request;
  request.Title = FTitle;
  // The file chooser opens in the folder of the current file, and its filters come from the Filter
  // passed to Execute.
  if (!FTextName.isEmpty()) request.Dir = QString::fromStdString(ExtractFileDir(FTextName.toStdString()));
  request.Filters = NameFilters(FFilter);
  QString name;
  if (!FileChooser().OpenFile(this, request, name)) return;
  // LoadData rather than FullLoad: the caret is not moved to FLPos or to the end, and a file that
  // is too large is not reported.
  LoadData(name, false);
  setWindowTitle(FTitle + " [" + name + "]");
}

void TShowTextDialog::ShowCodePages() {
  ListSelectDialog->clearSelection();
  // When no entry matches FCodePage, no row is current.
  ListSelectDialog->setCurrentRow(-1);
  for (int i = 0; i < ListSelectDialog->count(); ++i) {
    if (ListSelectDialog->item(i)->data(Qt::UserRole).toInt() == FCodePage) {
      ListSelectDialog->setCurrentRow(i);
      break;
    }
  }
  ListSelectDialog->move(EncBtn->mapToGlobal(QPoint(0, EncBtn->height() + 2)));
  // At least 250 px wide, or the widest entry plus 40, and as tall as the text area.
  ListSelectDialog->resize(std::max(ListSelectDialog->sizeHintForColumn(0) + 40, 250), Memo->height());
  ListSelectDialog->show();
  if (ListSelectDialog->currentItem()) ListSelectDialog->scrollToItem(ListSelectDialog->currentItem());
}

void TShowTextDialog::CodePageChosen(QListWidgetItem* Item) {
  // Returns when the list is already hidden, so a double click, which sends both signals, reloads
  // only once.
  if (!Item || !ListSelectDialog->isVisible()) return;
  ListSelectDialog->hide();
  FCodePage = Item->data(Qt::UserRole).toInt();
  // The reload decodes the file with the new code page and moves the caret as FullLoad does.
  FullLoad(FTextName);
}

// ------------------------------------------------------------------ deleting

QPoint TShowTextDialog::ConfirmPos() const { return pos() + QPoint(200, 100); }

void TShowTextDialog::DeleteClicked() {
  // With a selection, the button deletes the text instead of the file and saves the file as UTF-8
  // with a BOM.
  if (Memo->textCursor().hasSelection()) {
    DeleteSelection(true);
    return;
  }
  // The confirmation appears 200 px right of and 100 px below the window's top-left corner.
  if (ConfirmAt(ConfirmPos(), TrFmt(N_("Delete file \"%s\"?"), {FTextName.toStdString()}), mbYes, dmActiveForm)) {
    unlink(FTextName.toStdString().c_str());  // a failure leaves the file; the view is emptied all the same
    Memo->clear();
  }
  // A modal viewer closes after the file question, whether the user confirmed it or not.
  if (FDlgType == stModal) reject();
}

bool TShowTextDialog::DeleteSelection(bool Utf8WithBom) {
  if (!ConfirmAt(ConfirmPos(), TrD(N_("Delete selected text?")), mbYes, dmActiveForm)) return false;
  QTextCursor c = Memo->textCursor();
  // Changes made through a QTextCursor work even though the text area is read-only to the user.
  c.removeSelectedText();
  Memo->setTextCursor(c);
  Memo->setReadOnly(true);
  std::string text;
  // MemoLines drops the empty last block, so each line gets exactly one CRLF: "a\nb\n" is saved as
  // "a\r\nb\r\n".
  for (const QString& line : MemoLines()) text += line.toStdString() + "\r\n";
  const std::string bytes = Utf8WithBom ? "\xEF\xBB\xBF" + text : Utf8ToAnsi(text);
  const std::string name = FTextName.toStdString();
  // AtomicWriteFile returns an errno-style code, which is converted to a Windows error for
  // WinErrorText.
  if (const int err = AtomicWriteFile(name, bytes); err != 0) {
    ShowErrorText(QString::fromStdString(SafeFormat(TrUnits("Error writing to \"%s\""), {name}) + "\r\n" +
                                         WinErrorText(ErrnoToWinError(err))));
  }
  UpdateStatus();
  // Returns true once the user has confirmed, even when writing the file failed.
  return true;
}

// ------------------------------------------------------------------ printing

void TShowTextDialog::PrintText() {
  // FPrinting stops a second print from starting while one runs, since the print dialog and
  // printing let events through.
  if (FPrinting) return;
  QStringList lines = MemoLines();
  const QTextCursor c = Memo->textCursor();
  if (c.hasSelection() && ConfirmText(TrD(N_("Print selected lines?")))) {
    const int first = Memo->document()->findBlock(c.selectionStart()).blockNumber();
    const int last = Memo->document()->findBlock(c.selectionEnd()).blockNumber();
    lines = lines.mid(first, last - first + 1);
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!FPrinterSettings.PrtName.empty()) printer.setPrinterName(QString::fromStdString(FPrinterSettings.PrtName));
  // When a print dialog hook is set, it replaces the QPrintDialog; a false return cancels
  // printing.
  if (FPrintDialogHook) {
    if (!FPrintDialogHook(printer)) return;
  } else {
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
  }
  FPrinting = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A failure to start is only logged; the user gets no message.
  if (!PrintLines(printer, lines, FPrinterSettings, FTitle, FTextName, windowTitle()))
    qWarning("The print job could not start");
  QApplication::restoreOverrideCursor();
  FPrinting = false;
  Memo->setFocus();
}
