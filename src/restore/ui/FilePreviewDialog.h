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
  // Shows the preview modally until "OK".
  void Execute(const TRestorePreview& Preview);

private:
  struct TPrivate;
  TPrivate* d;
};
