#pragma once
// The traditional PKWARE zip encryption (what "zip -e" writes), reading
// side only: three keys updated with CRC-32 by every plaintext byte, a
// 12-byte header in front of the data whose last byte checks the password.
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int ZipCryptoHeaderSize = 12;

class TZipCrypto {
public:
  explicit TZipCrypto(const std::string& Password);
  ~TZipCrypto();
  TZipCrypto(const TZipCrypto&) = delete;
  TZipCrypto& operator=(const TZipCrypto&) = delete;

  void Decrypt(uint8_t* Buffer, size_t Length);
  // Decrypts the header; true when its check byte is Check (the high byte
  // of the CRC, or of the time when the sizes follow the data).
  bool DecryptHeader(uint8_t Header[ZipCryptoHeaderSize], uint8_t Check);

private:
  void Update(uint8_t Plain);
  uint32_t FKeys[3];
};
