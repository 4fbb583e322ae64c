/*
 * Builds encrypted fixtures. TFixedSaltEncryption uses a fixed salt in place of random bytes,
 * EncryptedStream encrypts a plaintext in memory with it, EncFileBytes puts an optional container
 * header before that stream, and WriteEncFile saves the result to disk.
 */
#include "support/EncFixture.h"

#include "common/crypto/EncFileHeader.h"
#include "support/FixtureFiles.h"

#include <stdexcept>

void TFixedSaltEncryption::RandomBytes(uint8_t* Buffer, size_t Len) {
  if (FSalt.empty()) return TEncryption::RandomBytes(Buffer, Len);
  // The salt repeats cyclically: salt "ab" with Len 5 fills a, b, a, b, a.
  for (size_t i = 0; i < Len; ++i) Buffer[i] = static_cast<uint8_t>(FSalt[i % FSalt.size()]);
}

std::string EncryptedStream(const std::string& Password, int Mode, const std::string& Plain,
                            const std::string& Salt) {
  // The 64 KiB value is the buffer size passed to the encryption.
  TFixedSaltEncryption crypt(Password, Mode, 64 * 1024, Salt);
  TMemoryStream source(Plain.data(), Plain.size());
  TMemoryStream dest;
  // Any result other than orOk throws, so callers never get a partial stream.
  if (crypt.EncryptStreamEx(source, dest, false) != orOk)
    throw std::runtime_error("fixture encryption failed");
  return dest.Bytes();
}

std::string EncFileBytes(const std::string& Password, const std::string& Plain,
                         const TEncFileOptions& Options) {
  TMemoryStream file;
  // A HeaderMode of -1 writes the stream's own Mode in the header; any other value, including 0,
  // is written as given.
  if (Options.Header)
    TEncFileHeader::Write(file, Options.HeaderMode < 0 ? Options.Mode : Options.HeaderMode,
                          Options.Extended, Options.Time, Options.Attr);
  std::string stream = EncryptedStream(Password, Options.Mode, Plain, Options.Salt);
  file.WriteBuffer(stream.data(), static_cast<int64_t>(stream.size()));
  return file.Bytes();
}

void WriteEncFile(const std::string& Path, const std::string& Password, const std::string& Plain,
                  const TEncFileOptions& Options) {
  WriteFileBytes(Path, EncFileBytes(Password, Plain, Options));
}
