// Zip directories: end records, zip64 records, central headers, extra
// fields and encrypted names, read from a file of the input's bytes.
#include "restore/zip/ZipRead.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_zipdir-" + std::to_string(getpid()) + ".zip";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    TZipRead zip(path, "fuzz", 0, 4096);
    zip.ReadDirectory();
    for (int i = 0; i < zip.Count(); ++i) {
      const TPkHeader* h = zip.Header(i);
      if (h->CSize < 0 || h->USize < 0 || h->Offset < 0) __builtin_trap();
      // A name that is not unsafe never climbs out.
      if (!h->UnsafeName && zip.Filename(i).rfind("../", 0) == 0) __builtin_trap();
    }
  } catch (const EZipError& e) {
    if ((e.ZipError & 0xF000) != 0x4000) __builtin_trap();
  }
  return 0;
}
