// .enc files: container header, then the encrypted stream it announces.
#include "common/crypto/EncFileHeader.h"

#include <cstddef>
#include <cstdint>

// DecryptEncFile reads the container header and then the encrypted stream into dest; key mode 0
// and a 256 given to TEncryption set up the key it decrypts with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream source(data, size);
  TMemoryStream dest;
  TEncryption crypt("fuzz", 0, 256);
  TEncFileHeader header;
  TOpResult r = DecryptEncFile(crypt, source, &dest, header, false);
  if (header.HeaderSize > 10 || static_cast<size_t>(source.Position()) > size) __builtin_trap();
  // On success every input byte must be accounted for; with 100 input bytes, HeaderSize 4 and
  // GetHeaderSize 16, dest must hold 100 - 4 - 16 - 10 = 70 bytes.
  if (r == orOk && dest.Size() + header.HeaderSize + crypt.GetHeaderSize() + 10 !=
                       static_cast<int64_t>(size))
    __builtin_trap();
  return 0;
}
