// Version-note reader over arbitrary bytes: it must never crash, hang or
// allocate by an untrusted size.
#include "common/VersionInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFileVersionInfo info;
  GetFileVersionFromBuffer(data, size, info);
  return 0;
}
