// Whole-process driver for speed comparisons with the peers until the
// restore command line exists: restore_file copy|gunzip SOURCE DEST
#include "restore/copy/DecryptThread.h"
#include "restore/copy/GUnZipThread.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "gunzip") != 0)) {
    std::fprintf(stderr, "usage: restore_file copy|gunzip SOURCE DEST\n");
    return 2;
  }
  std::unique_ptr<TCopyThread> w;
  if (std::strcmp(argv[1], "copy") == 0)
    w = std::make_unique<TDecryptThread>(argv[2], argv[3], nullptr);
  else
    w = std::make_unique<TGUnZipThread>(argv[2], argv[3], nullptr);
  w->SetOverwrite(true);
  w->Start();
  w->WaitFor();
  if (w->ErrorCode() != 0) {
    std::fprintf(stderr, "%s\n", CopyErrorMessage(w->ErrorCode()).c_str());
    return 1;
  }
  return 0;
}
