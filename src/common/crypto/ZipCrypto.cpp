/*
 * Decrypts traditional zip encryption as one byte stream: the password primes the three keys and
 * each decrypted byte then advances them, so one object must see the header and then the data, in
 * order.
 */
#include "common/crypto/ZipCrypto.h"

#include <zlib.h>

namespace {
// One step of zlib's table-driven CRC-32; the table pointer is fetched once.
inline uint32_t Crc32Byte(uint32_t Crc, uint8_t Byte) {
  static const z_crc_t* const table = get_crc_table();
  return table[(Crc ^ Byte) & 0xFF] ^ (Crc >> 8);
}
}  // namespace

TZipCrypto::TZipCrypto(const std::string& Password) : FKeys{0x12345678, 0x23456789, 0x34567890} {
  for (char c : Password) Update(static_cast<uint8_t>(c));
}

TZipCrypto::~TZipCrypto() {
  // The keys stand for the password.
  volatile uint32_t* k = FKeys;
  for (int i = 0; i < 3; ++i) k[i] = 0;
}

void TZipCrypto::Update(uint8_t Plain) {
  FKeys[0] = Crc32Byte(FKeys[0], Plain);
  FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813u + 1;
  FKeys[2] = Crc32Byte(FKeys[2], static_cast<uint8_t>(FKeys[1] >> 24));
}

void TZipCrypto::Decrypt(uint8_t* Buffer, size_t Length) {
  for (size_t i = 0; i < Length; ++i) {
    const uint32_t t = (FKeys[2] | 2) & 0xFFFF;
    // The key-stream byte depends only on key 2, and Update is then fed the plaintext byte, not
    // the ciphertext.
    Buffer[i] = static_cast<uint8_t>(Buffer[i] ^ ((t * (t ^ 1)) >> 8));
    Update(Buffer[i]);
  }
}

bool TZipCrypto::DecryptHeader(uint8_t Header[ZipCryptoHeaderSize], uint8_t Check) {
  Decrypt(Header, ZipCryptoHeaderSize);
  return Header[ZipCryptoHeaderSize - 1] == Check;
}
