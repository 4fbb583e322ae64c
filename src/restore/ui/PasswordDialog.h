#pragma once
// The password question of a restore: the prompt, a hidden password field
// and OK / Cancel / Skip (Skip only where the restore offers it).
#include "common/crypto/SecretBytes.h"
#include "restore/RestoreQuery.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordDialog : public QDialog {
  Q_OBJECT
public:
  explicit TPasswordDialog(QWidget* Parent = nullptr);
  ~TPasswordDialog() override;
  // Shows the question modally. With prOK, Password holds the typed bytes
  // (UTF-8, possibly empty); the field is cleared in every case.
  TPasswordResult Execute(const QString& Title, const QString& Prompt, bool AllowSkip, TSecretBytes& Password);

private:
  QLabel* FPrompt;
  QLineEdit* FEdit;
  QPushButton* FSkip;
};
