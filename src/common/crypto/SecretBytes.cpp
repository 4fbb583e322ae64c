#include "common/crypto/SecretBytes.h"

#include <openssl/crypto.h>

void WipeString(std::string& s) {
  // The whole buffer: a shorter value may have replaced a longer one.
  if (s.capacity() > 0) OPENSSL_cleanse(s.data(), s.capacity());
  s.clear();
}

TSecretBytes::TSecretBytes(std::string bytes) {
  FBytes.reserve(bytes.size());
  FBytes.assign(bytes);
  WipeString(bytes);
}

TSecretBytes::TSecretBytes(const char* data, size_t size) { FBytes.assign(data, size); }

TSecretBytes::TSecretBytes(const TSecretBytes& other) : FBytes(other.FBytes) {}

TSecretBytes::TSecretBytes(TSecretBytes&& other) noexcept {
  // A moved small string leaves its bytes in the source's inline buffer;
  // copy and wipe instead.
  FBytes = other.FBytes;
  other.Clear();
}

TSecretBytes& TSecretBytes::operator=(const TSecretBytes& other) {
  if (this != &other) {
    Clear();
    FBytes = other.FBytes;
  }
  return *this;
}

TSecretBytes& TSecretBytes::operator=(TSecretBytes&& other) noexcept {
  if (this != &other) {
    Clear();
    FBytes = other.FBytes;
    other.Clear();
  }
  return *this;
}

TSecretBytes::~TSecretBytes() { Clear(); }

void TSecretBytes::Clear() { WipeString(FBytes); }
