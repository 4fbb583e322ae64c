#pragma once
// Loading the zip page's archives as the engine runs it on its driver
// thread: password questions and the status window "Scanning zip archive"
// (shown with the scan, after the question of encrypted names) go through
// the query; the status window's Cancel or Stop ends the load.
#include "restore/RestoreQuery.h"
#include "restore/zip/ZipLoad.h"

#include <functional>

// Password: the one typed for encrypted names, for the restore. A load
// stopped at its very end is stopped all the same (the list is emptied).
TZipLoadResult RunZipLoad(const TZipLoadSettings& Settings, TFileTransferList& List, TRestoreQuery& Query,
                          const std::function<bool()>& Stopped, TSecretBytes& Password);
