/*
 * Implements the two password dialogs and the functions that run them. Each function builds its
 * dialog on the stack, calls Setup, places the dialog and runs it modally. On OK it reads the text
 * as TSecretBytes before the dialog is destroyed, and the destructor then clears the fields. The
 * text leaves the widgets only through SecretOf or QualityOf, which both convert it to UTF-8 and
 * zero-fill that temporary buffer. The new-password dialog recomputes its quality bar as the first
 * field changes and validates through CheckNewPassword in accept.
 */
#include "starter/ui/PasswordDialogs.h"

#include "common/ui/FormHelpers.h"
#include "common/ui/SharedDialogs.h"
#include "common/ui/ShowMessageDlg.h"
#include "common/ui/WindowPlacement.h"
#include "starter/StarterPasswords.h"
#include "starter/ui/QualityBar.h"
#include "starter/ui/StarterText.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* NewPasswordField(QWidget* Parent, const char* Name, const QString& Hint) {
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(Name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setPlaceholderText(Hint);
  // Keeps the typed text out of input-method caches.
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

TSecretBytes SecretOf(const QLineEdit* Edit) {
  QByteArray bytes = Edit->text().toUtf8();
  TSecretBytes secret(bytes.constData(), size_t(bytes.size()));
  // The temporary UTF-8 buffer is zero-filled before it is released.
  bytes.fill('\0');
  return secret;
}
}  // namespace

TAskPasswordDialog::TAskPasswordDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("AskPasswordDialog");
  FPrompt = new QLabel(this);
  FPrompt->setObjectName("laPrompt");
  // Plain text, so a prompt that contains markup is shown literally.
  FPrompt->setTextFormat(Qt::PlainText);
  auto* label = new QLabel(TrQ("Password:"), this);
  FEdit = NewPasswordField(this, "edPassword", TrQ("Password"));
  label->setBuddy(FEdit);
  auto* paste = new QPushButton(TrQ("Paste from clipboard"), this);
  paste->setObjectName("btPaste");
  // Not an auto-default button, so Enter in the field still triggers OK instead of pasting.
  paste->setAutoDefault(false);
  // The clipboard text replaces the field's content rather than being appended to it.
  connect(paste, &QPushButton::clicked, this, [this] { FEdit->setText(QApplication::clipboard()->text()); });

  auto* field = new QHBoxLayout;
  field->addWidget(label);
  field->addWidget(FEdit, 1);
  field->addWidget(paste);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPrompt);
  layout->addLayout(field);
  layout->addLayout(NewOkCancelRow(this));
  // A fixed size follows the layout's size hint, so the dialog resizes to fit each new prompt.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  PrepareForm(this);
}

TAskPasswordDialog::~TAskPasswordDialog() { FEdit->clear(); }

void TAskPasswordDialog::Setup(const QString& Caption, const QString& Prompt) {
  setWindowTitle(Caption);
  // The dialog grows with the prompt's lines and width.
  FPrompt->setText(QString(Prompt).replace("\r\n", "\n"));
  // Clearing matters when a dialog is set up again: no earlier entry survives.
  FEdit->clear();
  FEdit->setFocus();
}

TSecretBytes TAskPasswordDialog::Password() const { return SecretOf(FEdit); }

TNewPasswordDialog::TNewPasswordDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("NewPasswordDialog");
  auto* form = new QFormLayout;
  FEdit = NewPasswordField(this, "edPassword", TrQ("Password"));
  form->addRow(TrQ("Enter password:"), FEdit);
  FConfirm = NewPasswordField(this, "edConfirm", TrQ("Confirm password"));
  form->addRow(TrQ("Repeat password:"), FConfirm);
  // labelForField returns the QLabel that addRow made from the text. It is kept so Setup can hide
  // the label together with its field.
  FConfirmLabel = qobject_cast<QLabel*>(form->labelForField(FConfirm));
  FBar = new TQualityBar(this);
  form->addRow(TrQ("Quality:"), FBar);
  FShow = new QCheckBox(TrQ("Show password"), this);
  FShow->setObjectName("cbShowPassword");
  form->addRow(QString(), FShow);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(NewOkCancelRow(this));
  setMinimumWidth(360);

  connect(FEdit, &QLineEdit::textChanged, this, &TNewPasswordDialog::UpdateQuality);
  connect(FEdit, &QLineEdit::editingFinished, this, &TNewPasswordDialog::UpdateQuality);
  // One toggle switches the echo mode of both fields together.
  connect(FShow, &QCheckBox::toggled, this, [this](bool Shown) {
    const auto mode = Shown ? QLineEdit::Normal : QLineEdit::Password;
    FEdit->setEchoMode(mode);
    FConfirm->setEchoMode(mode);
  });
  PrepareForm(this);
}

TNewPasswordDialog::~TNewPasswordDialog() {
  FEdit->clear();
  FConfirm->clear();
}

void TNewPasswordDialog::Setup(const QString& Title, int MinLength, bool ShowExisting, bool Confirm,
                               const TSecretBytes& Existing) {
  setWindowTitle(Title);
  FMinLength = MinLength;
  FConfirmed = Confirm;
  FConfirm->setVisible(Confirm);
  FConfirmLabel->setVisible(Confirm);
  FShow->setVisible(ShowExisting);
  // Unchecking on every Setup puts both fields back to masked echo if the box was left checked.
  FShow->setChecked(false);
  // Without ShowExisting both fields start empty. With it, both hold the existing password, so
  // with Confirm the repeat field already matches.
  const QString start = ShowExisting ? QString::fromStdString(Existing.Bytes()) : QString();
  FEdit->setText(start);
  FConfirm->setText(start);
  // The minimum length may change without any text change, so the bar is refreshed explicitly.
  UpdateQuality();
  FEdit->setFocus();
}

TSecretBytes TNewPasswordDialog::Password() const { return SecretOf(FEdit); }

int TNewPasswordDialog::QualityOf(const QString& Text) const {
  QByteArray bytes = Text.toUtf8();
  const TSecretBytes secret(bytes.constData(), size_t(bytes.size()));
  bytes.fill('\0');
  // The rating takes the UTF-8 byte form and FMinLength, converted the same way as in SecretOf.
  return PasswordBarPercent(secret.Bytes(), unsigned(FMinLength));
}

void TNewPasswordDialog::UpdateQuality() { FBar->SetPercent(QualityOf(FEdit->text())); }

void TNewPasswordDialog::accept() {
  const TSecretBytes password = SecretOf(FEdit), repeat = SecretOf(FConfirm);
  const TNewPasswordCheck check = CheckNewPassword(password.Bytes(), repeat.Bytes(), unsigned(FMinLength), FConfirmed);
  if (check != npAccepted) {
    ShowErrorText(QString::fromStdString(NewPasswordMessage(check, unsigned(FMinLength))));
    (check == npTooShort ? FEdit : FConfirm)->setFocus();
    return;
  }
  QDialog::accept();
}

bool AskPassword(const QString& Caption, const QString& Prompt, TSecretBytes& Password) {
  TAskPasswordDialog dlg(DialogParent());
  dlg.Setup(Caption, Prompt);
  PlaceWindow(&dlg, QCursor::pos());
  if (dlg.exec() != QDialog::Accepted) return false;
  // Read before dlg goes out of scope and its destructor clears the field.
  Password = dlg.Password();
  return true;
}

bool EnterNewPassword(const QString& Title, int MinLength, bool ShowExisting, bool Confirm, TSecretBytes& Password) {
  TNewPasswordDialog dlg(DialogParent());
  // Password is both the existing value passed to Setup and, on OK, the result; on Cancel it is
  // left unchanged.
  dlg.Setup(Title, MinLength, ShowExisting, Confirm, Password);
  PlaceWindow(&dlg, DefaultMsgPos);
  if (dlg.exec() != QDialog::Accepted) return false;
  Password = dlg.Password();
  return true;
}
