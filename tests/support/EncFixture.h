#pragma once
// Writers for encrypted-stream and .enc fixtures.
#include "common/crypto/AesLib.h"

#include <cstdint>
#include <string>

// Encryption with a caller-chosen salt, for reproducible streams. The salt
// bytes are repeated as needed; an empty salt draws random bytes.
class TFixedSaltEncryption : public TEncryption {
public:
  TFixedSaltEncryption(const std::string& Password, int AMode, uint32_t ABufSize,
                       std::string Salt)
      : TEncryption(Password, AMode, ABufSize), FSalt(std::move(Salt)) {}

protected:
  void RandomBytes(uint8_t* Buffer, size_t Len) override;

private:
  std::string FSalt;
};

// One encrypted stream (salt, verifier, ciphertext, MAC) of Plain.
std::string EncryptedStream(const std::string& Password, int Mode, const std::string& Plain,
                            const std::string& Salt = "");

struct TEncFileOptions {
  int Mode = 3;             // key mode of the stream
  bool Header = true;       // write the "VXE" container header
  int HeaderMode = -1;      // mode named in the header; -1: Mode, 0: none
  bool Extended = false;    // 10-byte header with time and attributes
  uint32_t Time = 0;        // Unix seconds; 0: not given
  uint16_t Attr = 0xFFFF;   // 0xFFFF: not given
  std::string Salt;         // empty: random
};

std::string EncFileBytes(const std::string& Password, const std::string& Plain,
                         const TEncFileOptions& Options = {});
void WriteEncFile(const std::string& Path, const std::string& Password, const std::string& Plain,
                  const TEncFileOptions& Options = {});
