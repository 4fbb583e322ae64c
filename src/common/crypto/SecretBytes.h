#pragma once
// Bytes of a password or key that are wiped (OPENSSL_cleanse) whenever they
// are released: on destruction, Clear, assignment and move.
#include <string>

class TSecretBytes {
public:
  TSecretBytes() = default;
  explicit TSecretBytes(std::string bytes);
  TSecretBytes(const char* data, size_t size);
  TSecretBytes(const TSecretBytes& other);
  TSecretBytes(TSecretBytes&& other) noexcept;
  TSecretBytes& operator=(const TSecretBytes& other);
  TSecretBytes& operator=(TSecretBytes&& other) noexcept;
  ~TSecretBytes();

  const std::string& Bytes() const { return FBytes; }
  bool Empty() const { return FBytes.empty(); }
  size_t Size() const { return FBytes.size(); }
  void Clear();
  bool operator==(const TSecretBytes& other) const { return FBytes == other.FBytes; }

private:
  std::string FBytes;
};

// Wipes the bytes of a plain string that held a secret and empties it.
void WipeString(std::string& s);
