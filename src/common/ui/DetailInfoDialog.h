#pragma once
// The error-list dialog: icon, summary, "OK" and "Details", which shows or
// hides the list of lines below (the window grows or shrinks by 94 pixels
// at 96 dpi). Widgets: imgIcon, lbSummary, btOK, btDetails, lbDetails.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class TDetailInfoDialog : public QDialog {
  Q_OBJECT
public:
  explicit TDetailInfoDialog(QWidget* parent = nullptr);
  // An empty Title keeps the caption "Information". IconNumber: 0 warning,
  // 1 error, 2 information, 3 question; any other number shows no icon.
  void Setup(const QString& Title, const QString& Summary, const QStringList& Lines, int IconNumber);
  bool DetailsShown() const;
  void ToggleDetails();

private:
  QLabel* FIcon = nullptr;
  QLabel* FSummary = nullptr;
  QPushButton* FDetails = nullptr;
  QListWidget* FLines = nullptr;
};
