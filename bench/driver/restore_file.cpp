// Whole-process driver for speed comparisons with the peers:
//   restore_file copy|gunzip SOURCE DEST
//   restore_file zipload ARCHIVE   (loads the transfer list as the zip page
//                                   does and prints the number of files)
#include "restore/copy/DecryptThread.h"
#include "restore/copy/GUnZipThread.h"
#include "restore/zip/ZipLoad.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int LoadZip(const char* archive) {
  TZipLoadSettings settings;
  settings.Archive = archive;
  TSecretBytes password;
  TFileTransferList list;
  const TZipLoadResult r = LoadZipArchives(
      settings, password, [](const TPasswordRequest&) { return TPasswordAnswer{}; }, TScanCallbacks{}, list);
  if (r.Status != zlLoaded || !r.Errors.empty()) {
    std::fprintf(stderr, "%s\n", r.Errors.empty() ? r.Message.c_str() : r.Errors.front().c_str());
    return 1;
  }
  std::printf("%d files, %d list entries\n", r.Files, list.Count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "zipload") == 0) return LoadZip(argv[2]);
  if (argc != 4 || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "gunzip") != 0)) {
    std::fprintf(stderr, "usage: restore_file copy|gunzip SOURCE DEST | restore_file zipload ARCHIVE\n");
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
