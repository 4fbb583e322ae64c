// gzip member headers: flags, extra subfields, name, comment, header CRC.
#include "common/base/StrUtils.h"
#include "restore/copy/GzHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream source(data, size);
  std::string name;
  uint32_t time = 0;
  int64_t csize = 0, usize = 0;
  int32_t mode = 0;
  const int rc = ReadGzHeader(source, name, time, csize, usize, mode);
  if (rc != 0 && rc != 4 && rc != 8) __builtin_trap();
  if (rc == 0) {
    // The data start inside the file and leave room for the trailer.
    const int64_t pos = source.Position();
    if (pos < 10 || pos + 8 > static_cast<int64_t>(size)) __builtin_trap();
    if (!IsValidUtf8(name) || name.size() > 3 * GzMaxNameLength) __builtin_trap();
    if (csize < 0 || usize < 0 || mode < -1 || mode > 0xFFFF) __builtin_trap();
  }
  return 0;
}
