/*
 * Modal password prompt with a hidden field and OK, Cancel and Skip buttons. Each button ends exec
 * with its TPasswordResult code. Execute turns that code into the answer and copies the typed text
 * into TSecretBytes as UTF-8 only on OK, clearing the field every time.
 */
#include "restore/ui/PasswordDialog.h"

#include "restore/RestoreTranslate.h"

#include <QByteArray>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looks up the restore translation of a button caption.
QString T(const char* Text) { return QString::fromStdString(TrRestore(Text)); }
}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("PasswordDialog");
  auto* layout = new QVBoxLayout(this);
  FPrompt = new QLabel(this);
  FPrompt->setObjectName("laPrompt");
  // Plain text keeps markup in a prompt from being drawn as rich text.
  FPrompt->setTextFormat(Qt::PlainText);
  FPrompt->setWordWrap(true);
  layout->addWidget(FPrompt);
  FEdit = new QLineEdit(this);
  FEdit->setObjectName("edPassword");
  FEdit->setEchoMode(QLineEdit::Password);
  // Keeps the typed text out of undo buffers and input-method caches.
  FEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
  // The label's mnemonic moves focus to the field.
  FPrompt->setBuddy(FEdit);
  layout->addWidget(FEdit);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(T("OK"), this);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(T("Cancel"), this);
  cancel->setObjectName("btCancel");
  FSkip = new QPushButton(T("Skip"), this);
  FSkip->setObjectName("btSkip");
  FSkip->setToolTip(T("Skip this file"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(FSkip);
  layout->addLayout(buttons);

  // done() makes exec return these codes, which Execute compares directly.
  connect(ok, &QPushButton::clicked, this, [this] { done(prOK); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(prCancel); });
  connect(FSkip, &QPushButton::clicked, this, [this] { done(prSkip); });
  setMinimumWidth(380);
}

// The typed text does not stay in the widget after the dialog is destroyed.
TPasswordDialog::~TPasswordDialog() { FEdit->clear(); }

TPasswordResult TPasswordDialog::Execute(const QString& Title, const QString& Prompt, bool AllowSkip,
                                         TSecretBytes& Password) {
  setWindowTitle(Title);
  FPrompt->setText(Prompt);
  // Skip is shown only where the request allows it.
  FSkip->setVisible(AllowSkip);
  FEdit->clear();
  FEdit->setFocus();
  const int result = exec();
  // Escape and the close box end as Cancel.
  const TPasswordResult answer = result == prOK ? prOK : (result == prSkip && AllowSkip ? prSkip : prCancel);
  if (answer == prOK) {
    QByteArray bytes = FEdit->text().toUtf8();
    Password = TSecretBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The temporary UTF-8 buffer is overwritten before it is freed.
    bytes.fill('\0');
  } else {
    // Any answer other than prOK leaves Password empty, so the caller never sees an old value.
    Password.Clear();
  }
  FEdit->clear();
  return answer;
}
