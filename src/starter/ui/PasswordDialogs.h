#pragma once
// The starter's two password dialogs: the run-time prompt (AskPassword) and
// the entry of a new password with its quality bar (EnterNewPassword). Each
// use creates a fresh dialog; the typed text leaves it only as TSecretBytes
// (UTF-8) and the fields are cleared when it closes.
#include "common/crypto/SecretBytes.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class TQualityBar;

// The prompt: multi-line Prompt, a masked field "Password:", "Paste from
// clipboard", OK and Cancel. Widgets: laPrompt, edPassword, btPaste, btOK,
// btCancel.
class TAskPasswordDialog : public QDialog {
  Q_OBJECT
public:
  explicit TAskPasswordDialog(QWidget* Parent = nullptr);
  ~TAskPasswordDialog() override;
  void Setup(const QString& Caption, const QString& Prompt);
  TSecretBytes Password() const;

private:
  QLabel* FPrompt;
  QLineEdit* FEdit;
};

// The new password: "Enter password:", with Confirm "Repeat password:",
// with ShowExisting a "Show password" toggle, the quality bar and OK /
// Cancel. Widgets: edPassword, edConfirm, cbShowPassword, pbQuality, btOK,
// btCancel.
class TNewPasswordDialog : public QDialog {
  Q_OBJECT
public:
  explicit TNewPasswordDialog(QWidget* Parent = nullptr);
  ~TNewPasswordDialog() override;
  void Setup(const QString& Title, int MinLength, bool ShowExisting, bool Confirm, const TSecretBytes& Existing);
  TSecretBytes Password() const;
  // The bar's percentage for Text: 0 while it is shorter than the minimum.
  int QualityOf(const QString& Text) const;

  void accept() override;

private:
  void UpdateQuality();

  QLineEdit* FEdit;
  QLabel* FConfirmLabel;
  QLineEdit* FConfirm;
  QCheckBox* FShow;
  TQualityBar* FBar;
  int FMinLength = 0;
  bool FConfirmed = false;
};

// The run-time prompt near the mouse pointer; true with OK (Password holds
// the typed text, possibly empty).
bool AskPassword(const QString& Caption, const QString& Prompt, TSecretBytes& Password);
// The new-password dialog; true with OK (Password holds the first field).
// With ShowExisting both fields start with Password.
bool EnterNewPassword(const QString& Title, int MinLength, bool ShowExisting, bool Confirm, TSecretBytes& Password);

