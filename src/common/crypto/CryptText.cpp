/*
 * Turns short texts into printable strings and back. EncryptText puts a length prefix before the
 * text, encrypts the result with TEncryption when a key is given, and armours it as hex or
 * Ascii85. DecryptText undoes these steps and returns "" on any failure. EncryptPaddedText cuts or
 * pads a text towards Length and passes the true length as the prefix, so decryption drops the
 * padding. Each intermediate buffer has a TWipeOnExit guard that cleanses it when the function
 * returns or throws.
 */
#include "common/crypto/CryptText.h"

#include "common/crypto/AesLib.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

namespace {

constexpr uint32_t kTextBufSize = 4096;
constexpr int kMaxPrefixLength = 8191;

// Clears bytes that held a password before the string is released.
struct TWipeOnExit {
  // Bound to a local string declared just before the guard; the guard is destroyed first, so the
  // bytes are cleansed while the string still owns them.
  std::string& S;
  ~TWipeOnExit() { OPENSSL_cleanse(S.data(), S.size()); }
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(const std::string& Bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * Bytes.size());
  for (unsigned char b : Bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string HexDecode(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() / 2);
  for (size_t i = 0; i + 1 < Text.size(); i += 2) {
    int hi = HexValue(Text[i]), lo = HexValue(Text[i + 1]);
    out += static_cast<char>(hi < 0 || lo < 0 ? 0 : hi << 4 | lo);
  }
  return out;
}

std::string Ascii85Encode(const std::string& Bytes) {
  std::string out;
  out.reserve(Bytes.size() / 4 * 5 + 5);
  for (size_t i = 0; i < Bytes.size(); i += 4) {
    size_t n = std::min<size_t>(4, Bytes.size() - i);
    uint32_t v = 0;
    // Packs the group big-endian and zero-fills a short final group; a single byte 0x41 gives v =
    // 0x41000000.
    for (size_t k = 0; k < 4; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(Bytes[i + k]) : 0);
    // Only a full group of four zero bytes becomes 'z'; a short all-zero group still gets its n +
    // 1 digits.
    if (n == 4 && v == 0) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>(v % 85 + 33);
      v /= 85;
    }
    out.append(digits, n + 1);
  }
  return out;
}

bool Ascii85Decode(const std::string& Text, std::string& Bytes) {
  Bytes.clear();
  Bytes.reserve(Text.size() / 5 * 4 + 4);
  size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == 'z') {
      Bytes.append(4, '\0');
      ++i;
      continue;
    }
    // A short final group of k digits is padded with digit 84 ('u') and yields k - 1 bytes, so 2
    // digits give one byte.
    size_t k = std::min<size_t>(5, Text.size() - i);
    if (k == 1) return false;  // one digit cannot carry a byte
    uint64_t v = 0;
    for (size_t j = 0; j < 5; ++j) {
      int d = j < k ? static_cast<unsigned char>(Text[i + j]) - 33 : 84;
      if (d < 0 || d > 84) return false;
      v = v * 85 + static_cast<uint64_t>(d);
    }
    if (v > 0xFFFFFFFFu) return false;
    for (size_t j = 0; j < k - 1; ++j) Bytes += static_cast<char>(v >> (24 - 8 * j));
    i += k;
  }
  return true;
}

std::string EncryptText(const std::string& Key, const std::string& Text, int PrefixLength,
                        bool AsHex) {
  if (Text.empty()) return std::string();
  if (PrefixLength < 0 || PrefixLength > kMaxPrefixLength)
    throw Exception("Text too long to be encrypted");
  std::string plain;
  TWipeOnExit wipePlain{plain};
  plain.reserve(Text.size() + 2);
  // Lengths 0-222 fit one byte 33-255. Longer ones use two bytes, the first at most 0x1F. For
  // example, 5 gives 38, and 300 gives 0x01 0x2C.
  if (PrefixLength < 223) {
    plain += static_cast<char>(PrefixLength + 33);
  } else {
    plain += static_cast<char>((PrefixLength >> 8) & 0x1F);
    plain += static_cast<char>(PrefixLength & 0xFF);
  }
  plain += Text;
  if (Key.empty()) return AsHex ? HexEncode(plain) : Ascii85Encode(plain);

  // Mode 0 lets the key length choose the key mode; DecryptText builds its TEncryption the same
  // way, so both sides use the same mode.
  TEncryption crypt(Key, 0, kTextBufSize);
  TMemoryStream source(plain.data(), plain.size());
  TMemoryStream dest;
  if (crypt.EncryptStreamEx(source, dest, false) != orOk)
    throw Exception("Text encryption failed");
  std::string cipher = dest.Bytes();
  return AsHex ? HexEncode(cipher) : Ascii85Encode(cipher);
}

std::string EncryptPaddedText(const std::string& Key, const std::string& Text, int Length,
                              bool AsHex) {
  if (Text.empty()) return std::string();
  std::string padded;
  TWipeOnExit wipePadded{padded};
  size_t len = Length > 0 ? static_cast<size_t>(Length) : 0;
  if (Text.size() > len) {
    // Never cut inside a UTF-8 sequence.
    while (len > 0 && (static_cast<unsigned char>(Text[len]) & 0xC0) == 0x80) --len;
    padded.assign(Text, 0, len);
  } else {
    padded = Text;
  }
  const int textLength = static_cast<int>(padded.size());
  // One byte is left for a one-byte length prefix, and the random filler brings the plain bytes to
  // Length; Length 32 with a 10-byte text gives 21 random characters.
  int fill = Length - textLength - 1;
  if (fill > 0) {
    std::string random(static_cast<size_t>(fill), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), fill) != 1)
      throw Exception("The random generator failed");
    // Each random byte keeps its low 6 bits, shifted into the printable range 33-96.
    for (char& c : random) c = static_cast<char>(33 + (static_cast<unsigned char>(c) & 63));
    padded += random;
  }
  return EncryptText(Key, padded, textLength, AsHex);
}

std::string DecryptText(const std::string& Key, const std::string& Armoured, bool FromHex) {
  if (Armoured.empty()) return std::string();
  std::string bytes;
  TWipeOnExit wipeBytes{bytes};
  if (FromHex) {
    bytes = HexDecode(Armoured);
  } else if (!Ascii85Decode(Armoured, bytes)) {
    return std::string();
  }
  std::string plain;
  TWipeOnExit wipePlain{plain};
  if (Key.empty()) {
    plain = bytes;
  } else {
    TEncryption crypt(Key, 0, kTextBufSize);
    TMemoryStream source(bytes.data(), bytes.size());
    TMemoryStream dest;
    if (crypt.DecryptStreamEx(source, &dest, static_cast<int64_t>(bytes.size()), false) != orOk)
      return std::string();
    plain = dest.Bytes();
  }
  if (plain.empty()) return std::string();
  size_t b = static_cast<unsigned char>(plain[0]), start = 1, len;
  // A first byte of 0-32 can only start a two-byte prefix, since a one-byte prefix is at least 33.
  if (b <= 32) {
    if (plain.size() < 2) return std::string();
    len = b * 256 + static_cast<unsigned char>(plain[1]);
    start = 2;
  } else {
    len = b - 33;
  }
  // Fails when the prefix claims more bytes than remain; bytes past len, such as padding, are
  // dropped.
  if (len > plain.size() - start) return std::string();
  return plain.substr(start, len);
}
