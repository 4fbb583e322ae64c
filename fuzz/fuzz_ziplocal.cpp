// Local file headers of zip entries.
#include "restore/zip/ZipRead.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream source(data, size);
  TZipFileInfo info;
  TEncryption crypt("fuzz", 0, 256);
  // An accepted local header leaves the stream at least 30 bytes in, past the header's fixed part,
  // and not past the input's end.
  if (TZipRead::ReadLocalHeader(source, nullptr, info, &crypt)) {
    if (source.Position() < 30 || static_cast<size_t>(source.Position()) > size) __builtin_trap();
    if (info.CSize < 0 || info.USize < 0) __builtin_trap();
    // Accepting a header must also have set crypt to key mode 1, 2 or 3.
    if (crypt.KeyMode() < 1 || crypt.KeyMode() > 3) __builtin_trap();
  }
  return 0;
}
