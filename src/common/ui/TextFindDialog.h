#pragma once
// The viewer's non-modal find dialog: search text, match case, whole word,
// direction, "Find next". It only holds the options; the viewer searches.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TTextFindDialog : public QDialog {
  Q_OBJECT
public:
  explicit TTextFindDialog(QWidget* parent);

  QString FindText() const;
  void SetFindText(const QString& Text);
  bool MatchCase() const;
  bool WholeWord() const;
  bool Down() const;
  void SetDown(bool Down);

signals:
  void FindNext();

private:
  QLineEdit* FindEdit;
  QCheckBox* MatchCaseBox;
  QCheckBox* WholeWordBox;
  QRadioButton* UpBtn;
  QRadioButton* DownBtn;
  QPushButton* FindNextBtn;
};
