// Whole-process driver of the zip reader for bench/compare-peers, until the
// command-line restore program exists:
//   avunzip l ARCHIVE               list the directory
//   avunzip x ARCHIVE DEST [PWD]    extract every entry into DEST
#include "common/fs/FileUtils.h"
#include "restore/zip/ZipRead.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[1]) == "x" && argc < 4)) {
    std::fprintf(stderr, "usage: avunzip l ARCHIVE | x ARCHIVE DEST [PASSWORD]\n");
    return 2;
  }
  const std::string cmd = argv[1], archive = argv[2];
  try {
    TZipRead zip(archive, cmd == "x" && argc > 4 ? argv[4] : "", 0, ZipDefaultBufferSize);
    zip.ReadDirectory();
    if (cmd == "l") {
      int64_t total = 0;
      for (int i = 0; i < zip.Count(); ++i) {
        const TPkHeader* h = zip.Header(i);
        std::printf("%12lld  %s\n", static_cast<long long>(h->USize), zip.Filename(i).c_str());
        total += h->USize;
      }
      std::printf("%12lld  %d files\n", static_cast<long long>(total), zip.Count());
      return 0;
    }
    int errors = 0;
    for (int i = 0; i < zip.Count(); ++i) {
      try {
        zip.ExtractToDirectory(i, argv[3], false);
      } catch (const EZipError& e) {
        std::fprintf(stderr, "%s: %s (0x%x) %s\n", zip.Filename(i).c_str(), e.what(), e.ZipError,
                     e.SysErrorMsg.c_str());
        ++errors;
      }
    }
    return errors ? 1 : 0;
  } catch (const EZipError& e) {
    std::fprintf(stderr, "%s (0x%x) %s\n", e.what(), e.ZipError, e.SysErrorMsg.c_str());
    return 1;
  }
}
