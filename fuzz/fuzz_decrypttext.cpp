// Armoured encrypted text strings from settings files: hex and Ascii85,
// with and without a key.
#include "common/crypto/CryptText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool fromHex = data[0] & 1;
  const bool withKey = data[0] & 2;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string plain = DecryptText(withKey ? "fuzz key" : "", text, fromHex);
  // Ascii85 "z" is the largest expansion: four bytes per character.
  if (plain.size() > 4 * text.size()) __builtin_trap();
  return 0;
}
