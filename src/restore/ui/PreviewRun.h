#pragma once
// "Preview": scans what a whole-directory or schedule restore would take
// on a thread of its own, shows the progress in the status window and the
// list in the preview dialog through the query. Restores nothing.
#include "restore/RestoreOptions.h"
#include "restore/RestoreQuery.h"

#include <atomic>
#include <thread>

class TPreviewRun {
public:
  explicit TPreviewRun(TRestoreQuery& Query) : FQuery(Query) {}
  ~TPreviewRun() { Join(); }
  TPreviewRun(const TPreviewRun&) = delete;
  TPreviewRun& operator=(const TPreviewRun&) = delete;

  // False while a preview is still running.
  bool Start(const TRestoreOptions& Options);
  bool Busy() const { return FBusy.load(); }
  void Join();
  // The preview as it runs on the thread; public for the tests.
  static void Run(const TRestoreOptions& Options, TRestoreQuery& Query);

private:
  TRestoreQuery& FQuery;
  std::thread FThread;
  std::atomic<bool> FBusy{false};
};
