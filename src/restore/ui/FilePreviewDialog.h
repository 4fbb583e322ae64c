#pragma once
// "Backup selection preview": the files a whole-directory or schedule
// restore would take, grouped under blue directory header lines, with the
// "Show directories" filter and search.
#include "restore/RestoreQuery.h"

#include <QDialog>

class TShowFilePreview : public QDialog {
  Q_OBJECT
public:
  explicit TShowFilePreview(QWidget* Parent = nullptr);
  ~TShowFilePreview() override;
  // Shows the preview modally until "OK". The window title is the
  // preview's title (the dialog's own caption when that is empty).
  void Execute(const TRestorePreview& Preview);

  // The time column shows creation times ("Created"); default off.
  void SetCreationTimes(bool Created);
  // Excluded lines read "not excluded" instead of "excluded"; default off.
  void SetInvertedWording(bool Inverted);

protected:
  // Enter in the search field searches on instead of closing the dialog.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowChanged();
  void Find(bool Next);

  struct TPrivate;
  TPrivate* d;
};
