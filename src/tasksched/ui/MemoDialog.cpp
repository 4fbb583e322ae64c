/*
 * Shows a prompt above an unwrapped plain-text editor. Execute sets title, prompt and text on each
 * call, so one dialog can serve several edits.
 */
#include "tasksched/ui/MemoDialog.h"

#include "common/ui/FormHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TMemoDialog::TMemoDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("MemoDialog");
  FPrompt = NewDescriptorLabel(this);
  FText = new QPlainTextEdit(this);
  FText->setObjectName("mmText");
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FPrompt->setBuddy(FText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPrompt);
  layout->addWidget(FText, 1);
  layout->addLayout(NewOkCancelRow(this));
  resize(560, 320);
  PrepareForm(this);
}

bool TMemoDialog::Execute(const QString& Title, const QString& Prompt, QString& Text) {
  setWindowTitle(Title);
  FPrompt->setText(Prompt);
  FText->setPlainText(Text);
  PlaceWindow(this, QPoint(-1, -1));
  // On Cancel, Text keeps the value passed in.
  if (exec() != QDialog::Accepted) return false;
  Text = FText->toPlainText();
  return true;
}
