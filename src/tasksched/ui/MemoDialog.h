#pragma once
// A multi-line text editor in a dialog: a prompt above the text, OK and Cancel.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TMemoDialog : public QDialog {
  Q_OBJECT
public:
  explicit TMemoDialog(QWidget* Parent = nullptr);
  // True with OK; Text then holds the edited text.
  bool Execute(const QString& Title, const QString& Prompt, QString& Text);

private:
  QLabel* FPrompt;
  QPlainTextEdit* FText;
};
