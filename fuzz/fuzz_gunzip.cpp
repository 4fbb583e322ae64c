// A whole gunzip (plain or encrypted) of arbitrary bytes into a scratch
// directory: the worker must end with a code, and a failure must leave
// neither a destination nor a temporary file behind.
#include "common/fs/FindFile.h"
#include "restore/copy/GUnZipThread.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/fuzz_gunzip-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    return std::string(tmpl);
  }();
  static const bool cleanup = [] {
    atexit([] {
      unlink((dir + "/in.gz").c_str());
      unlink((dir + "/out").c_str());
      rmdir(dir.c_str());
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

int EntryCount(const std::string& dir) {
  TFindFile f;
  int n = 0;
  for (int rc = f.First(dir, "*"); rc == 0; rc = f.Next()) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TEncryption key("fuzz", 1, 65536);
  const std::string src = ScratchDir() + "/in.gz";
  const std::string dst = ScratchDir() + "/out";
  FILE* f = fopen(src.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  unlink(dst.c_str());
  uint32_t code;
  {
    TGUnZipThread w(src, dst, &key, 65536);
    w.SetOverwrite(true);
    w.Start();
    w.WaitFor();
    code = w.ErrorCode();
  }
  const int left = EntryCount(ScratchDir());
  if (left != (code == 0 ? 2 : 1)) __builtin_trap();
  if (code != 0 && (code & 0xF000) != 0x3000) __builtin_trap();
  return 0;
}
