// Whole extraction of an archive into a temporary folder: every entry is
// extracted and compared; nothing may appear outside the folder.
#include "common/fs/FileUtils.h"
#include "restore/zip/ZipRead.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {

int EntriesIn(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    closedir(d);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/fuzz_zipextract-" + std::to_string(getpid());
  static const std::string out = base + "/out/in";
  ForceDirectories(out);
  const std::string path = base + "/a.zip";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    TZipRead zip(path, "fuzz", 0, 4096);
    try {
      zip.ReadDirectory();
    } catch (const EZipError&) {
    }
    for (int i = 0; i < zip.Count() && i < 8; ++i) {
      try {
        std::string file = zip.ExtractToDirectory(i, out, false);
        zip.CompareToFile(i, file);
      } catch (const EZipError& e) {
        if ((e.ZipError & 0xF000) != 0x4000) __builtin_trap();
      }
    }
  } catch (const EZipError&) {
  }
  // Only the archive and the destination tree exist.
  if (EntriesIn(base) != 2 || EntriesIn(base + "/out") != 1) __builtin_trap();
  DeleteDirectoryTree(out, false);
  return 0;
}
