#pragma once
// "Edit text": one field below a descriptor line; Enter is OK, Esc Cancel.
// Widgets: lbDescriptor, edText, btOK, btCancel.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class TInputStringDialog : public QDialog {
  Q_OBJECT
public:
  explicit TInputStringDialog(QWidget* parent = nullptr);
  // An empty Title keeps the caption "Edit text". The field's hint is Desc;
  // a text wider than the designed width widens the dialog.
  void Setup(const QString& Title, const QString& Desc, const QString& Text);
  QString Text() const;

private:
  QLabel* FDesc = nullptr;
  QLineEdit* FEdit = nullptr;
};
