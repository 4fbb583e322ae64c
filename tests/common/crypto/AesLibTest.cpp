/*
 * Tests the password-based stream encryption: PBKDF2-HMAC-SHA1 key derivation, and TEncryption
 * streams made of salt, a two-byte password verifier, AES counter-mode ciphertext and a 10-byte
 * HMAC-SHA1 tag. ReferenceStream rebuilds the expected bytes from OpenSSL primitives, and the fast
 * code is compared against it for many sizes and buffer splits. Other tests cover key-mode choice
 * and the 128-byte password cut, how wrong passwords and damaged data are reported, write
 * failures, progress callbacks, cancelling, and pausing on an event.
 */
#include "common/crypto/AesLib.h"
#include "common/crypto/HmacSha1.h"
#include "support/EncFixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

std::string Hex(const std::string& s) {
  static const char d[] = "0123456789abcdef";
  std::string r;
  // Two lowercase hex digits per byte, high nibble first.
  for (unsigned char c : s) r += {d[c >> 4], d[c & 15]};
  return r;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  // Only the low 8 bits of each generator output are kept; a fixed seed makes the data repeatable.
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::string Pbkdf2(const std::string& pwd, const std::string& salt, unsigned iter, size_t len) {
  THmacSha1Key key(pwd.data(), pwd.size());
  std::string out(len, '\0');
  Pbkdf2HmacSha1(key, reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), iter,
                 reinterpret_cast<uint8_t*>(out.data()), len);
  return out;
}

// The stream computed the plain way, one AES block per counter value, with
// OpenSSL's generic PBKDF2 and HMAC: the yardstick for the fast code.
std::string ReferenceStream(const std::string& pwd, int mode, const std::string& salt,
                            const std::string& plain) {
  // Modes 1 to 3 give key lengths of 16, 24 and 32 bytes, which select AES-128, -192 and -256.
  const int kl = 8 * mode + 8;
  // Only the first 128 bytes of the password enter the derivation.
  std::string pw = pwd.substr(0, 128);
  unsigned char dk[66];
  PKCS5_PBKDF2_HMAC_SHA1(pw.data(), static_cast<int>(pw.size()),
                         reinterpret_cast<const unsigned char*>(salt.data()),
                         static_cast<int>(salt.size()), 1000, 2 * kl + 2, dk);
  const EVP_CIPHER* ciphers[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, ciphers[mode - 1], nullptr, dk, nullptr);
  // ECB without padding only turns each 16-byte counter block into keystream.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::string data = plain;
  unsigned char ctr[16] = {}, ks[16];
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 16 == 0) {
      // The counter is raised before each use as a little-endian number over its first 8 bytes,
      // carrying while a byte wraps to 0, so the first block uses counter value 1.
      for (int k = 0; k < 8 && ++ctr[k] == 0; ++k) {}
      int n;
      EVP_EncryptUpdate(ctx, ks, &n, ctr, 16);
    }
    data[i] ^= static_cast<char>(ks[i % 16]);
  }
  EVP_CIPHER_CTX_free(ctx);
  unsigned char mac[20];
  unsigned macLen;
  // The MAC covers the ciphertext, not the plaintext.
  HMAC(EVP_sha1(), dk + kl, kl, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
       mac, &macLen);
  // Layout: salt, 2 verifier bytes, ciphertext, first 10 MAC bytes; for mode 1 that is 8+2+n+10
  // bytes.
  return salt + std::string(reinterpret_cast<char*>(dk + 2 * kl), 2) + data +
         std::string(reinterpret_cast<char*>(mac), 10);
}

// Counts bytes read and can fail writes after a limit.
class TProbeStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int64_t FailWritesAfter = -1;
  int64_t Written = 0;
  int64_t Write(const void* Buffer, int64_t Count) override {
    // -1 never fails. Otherwise the write that would take the total past the limit throws before
    // anything is stored, so Written never exceeds the limit.
    if (FailWritesAfter >= 0 && Written + Count > FailWritesAfter)
      throw EStreamError("disk full");
    Written += Count;
    return TMemoryStream::Write(Buffer, Count);
  }
};

// The whole string is the declared length. The destination bytes are copied out even when the
// result is a failure, and endPos shows where reading stopped.
TOpResult Decrypt(const std::string& pwd, int mode, const std::string& stream, std::string* out,
                  uint32_t bufSize = 4096, int64_t* endPos = nullptr) {
  TEncryption crypt(pwd, mode, bufSize);
  TMemoryStream source(stream.data(), stream.size());
  TMemoryStream dest;
  TOpResult r = crypt.DecryptStreamEx(source, &dest, static_cast<int64_t>(stream.size()), false);
  if (out) *out = dest.Bytes();
  if (endPos) *endPos = source.Position();
  return r;
}

}  // namespace

TEST(Pbkdf2HmacSha1, Rfc6070Vectors) {
  struct Case { std::string pwd, salt; unsigned iter; size_t len; const char* hex; };
  // Fixed derivation vectors, the last with NUL bytes inside both password and salt.
  const Case cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
       "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Pbkdf2(c.pwd, c.salt, c.iter, c.len)), c.hex) << c.pwd;
}

TEST(Pbkdf2HmacSha1, MatchesOpenSslForKeyAndOutputLengths) {
  // Around the 64-byte HMAC block (longer keys are hashed first) and the
  // output lengths of the three modes.
  for (size_t pwdLen : {0, 1, 63, 64, 65, 128}) {
    // Lengths 21, 41 and 61 need one more 20-byte output block than 20, 40 and 60. Lengths 34, 50
    // and 66 are 2*kl+2 for the three modes.
    for (size_t outLen : {1, 20, 21, 34, 40, 50, 61, 66, 80, 81, 100}) {
      std::string pwd = RandomBytes(pwdLen, static_cast<unsigned>(pwdLen));
      std::string salt = RandomBytes(16, 7);
      std::string expected(outLen, '\0');
      PKCS5_PBKDF2_HMAC_SHA1(pwd.data(), static_cast<int>(pwd.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), 16, 1000,
                             static_cast<int>(outLen),
                             reinterpret_cast<unsigned char*>(expected.data()));
      EXPECT_EQ(Hex(Pbkdf2(pwd, salt, 1000, outLen)), Hex(expected)) << pwdLen << "/" << outLen;
    }
  }
}

TEST(TEncryption, StreamMatchesReferenceAndDecrypts) {
  // Sizes around the AES block and across the 16 KiB keystream batch;
  // buffer sizes that split the data unevenly.
  const size_t sizes[] = {0, 1, 15, 16, 17, 16384, 16389, 70000};
  const uint32_t bufSizes[] = {7, 4096, 65536};
  for (int mode = 1; mode <= 3; ++mode) {
    const std::string pwd = mode == 1 ? "x" : "correct horse battery staple";
    // Salt lengths are 8, 12 and 16 bytes for modes 1 to 3.
    const std::string salt = RandomBytes(4 * mode + 4, mode);
    for (size_t size : sizes) {
      const std::string plain = RandomBytes(size, static_cast<unsigned>(size));
      const std::string expected = ReferenceStream(pwd, mode, salt, plain);
      // The overhead is salt plus 12 bytes: 20, 24 or 28 bytes.
      ASSERT_EQ(expected.size(), size + 4 * mode + 4 + 2 + 10);
      for (uint32_t bufSize : bufSizes) {
        TFixedSaltEncryption crypt(pwd, mode, bufSize, salt);
        TMemoryStream source(plain.data(), plain.size());
        TMemoryStream dest;
        ASSERT_EQ(crypt.EncryptStreamEx(source, dest, false), orOk);
        EXPECT_TRUE(dest.Bytes() == expected) << mode << " " << size << " " << bufSize;
        std::string back;
        EXPECT_EQ(Decrypt(pwd, mode, expected, &back, bufSize), orOk);
        EXPECT_TRUE(back == plain) << mode << " " << size << " " << bufSize;
      }
    }
  }
}

TEST(TEncryption, EmptyStreamOfModeOneIsTwentyBytes) {
  std::string salt = "12345678";
  // 8 bytes of salt, 2 verifier bytes and a 10-byte tag, with no data.
  std::string stream = EncryptedStream("p", 1, "", salt);
  ASSERT_EQ(stream.size(), 20u);
  EXPECT_EQ(stream.substr(0, 8), salt);
  EXPECT_EQ(Decrypt("p", 1, stream, nullptr), orOk);
}

TEST(TEncryption, BlockSplitDoesNotChangeTheStream) {
  const std::string plain = RandomBytes(40000, 3);
  auto encrypt = [&](const std::vector<size_t>& pieces) {
    // The stream must not depend on how the data are split into EncryptBlock calls, so keystream
    // position has to carry over between calls.
    TFixedSaltEncryption crypt("pw", 3, 16, "saltsaltsaltsalt");
    TMemoryStream dest;
    EXPECT_TRUE(crypt.WriteHeader(dest));
    std::string data = plain.substr(0, [&] { size_t n = 0; for (size_t p : pieces) n += p; return n; }());
    size_t at = 0;
    for (size_t p : pieces) {
      crypt.EncryptBlock(data.data() + at, p);
      at += p;
    }
    dest.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    EXPECT_TRUE(crypt.WriteTrailer(dest));
    return dest.Bytes();
  };
  EXPECT_EQ(encrypt({5}), encrypt({1, 1, 1, 1, 1}));
  std::vector<size_t> uneven;
  // Piece sizes run 1, 4, 13, 40, 121 and so on, from p*3 mod 20011 + 1, each capped by the bytes
  // left.
  for (size_t left = plain.size(), p = 1; left > 0; p = p * 3 % 20011 + 1) {
    uneven.push_back(std::min(p, left));
    left -= uneven.back();
  }
  EXPECT_EQ(encrypt({plain.size()}), encrypt(uneven));
}

TEST(TEncryption, KeyModeAndSizes) {
  struct Case { size_t pwdLen; int requested; int mode; int header; };
  // With mode 0 requested, the mode follows the password length: under 32 bytes gives 1, 32 to 47
  // gives 2, 48 and up gives 3. Requested 1 to 3 are used as they are, while 4 and -1 fall back to
  // the length rule. The header is salt plus 2 bytes: 10, 14 or 18.
  const Case cases[] = {
      {0, 0, 1, 10},  {31, 0, 1, 10},  {32, 0, 2, 14}, {47, 0, 2, 14},  {48, 0, 3, 18},
      {200, 0, 3, 18}, {5, 3, 3, 18},  {60, 1, 1, 10}, {40, 4, 2, 14},  {10, -1, 1, 10},
  };
  for (const auto& c : cases) {
    TCrypt crypt(std::string(c.pwdLen, 'a'), c.requested, 16);
    EXPECT_EQ(crypt.KeyMode(), c.mode) << c.pwdLen << "/" << c.requested;
    EXPECT_EQ(crypt.GetHeaderSize(), c.header);
    EXPECT_EQ(crypt.GetTrailerSize(), 10);
  }
  TCrypt crypt("abc", 1, 16);
  crypt.SetKeyMode(2);
  EXPECT_EQ(crypt.KeyMode(), 2);
  crypt.SetKeyMode(0);
  // Mode 0 falls back to the length rule, and "abc" is shorter than 32 bytes.
  EXPECT_EQ(crypt.KeyMode(), 1);

  // DefaultKeyMode expects 0 for an empty password, 1 for 1 to 15 bytes and 3 from 16 bytes.
  EXPECT_EQ(DefaultKeyMode(""), 0);
  EXPECT_EQ(DefaultKeyMode("a"), 1);
  EXPECT_EQ(DefaultKeyMode(std::string(15, 'a')), 1);
  EXPECT_EQ(DefaultKeyMode(std::string(16, 'a')), 3);
}

TEST(TEncryption, PasswordIsCutTo128Bytes) {
  const std::string longPwd = RandomBytes(200, 9);
  const std::string salt = "0123456789abcdef";
  // Bytes past 128 have no effect, yet byte 128 itself does, since cutting to 127 changes the
  // stream.
  EXPECT_EQ(EncryptedStream(longPwd, 3, "data", salt),
            EncryptedStream(longPwd.substr(0, 128), 3, "data", salt));
  EXPECT_NE(EncryptedStream(longPwd, 3, "data", salt),
            EncryptedStream(longPwd.substr(0, 127), 3, "data", salt));
}

TEST(TEncryption, WrongPasswordStopsAtTheVerifier) {
  for (int mode = 1; mode <= 3; ++mode) {
    const std::string stream = EncryptedStream("right", mode, RandomBytes(1000, 1), "SALTsaltSALTsalt");
    std::string out;
    int64_t pos = 0;
    EXPECT_EQ(Decrypt("wrong", mode, stream, &out, 4096, &pos), orError);
    // Reading stops right after salt and verifier, for example 10 bytes in mode 1, and no
    // plaintext is written.
    EXPECT_EQ(pos, 4 * mode + 4 + 2);
    EXPECT_TRUE(out.empty());
    // Read with the wrong mode the verifier does not match either.
    EXPECT_EQ(Decrypt("right", mode % 3 + 1, stream, nullptr), orError);
  }
}

TEST(TEncryption, DamageIsReportedAfterTheWholePlaintext) {
  const std::string plain = RandomBytes(5000, 4);
  const std::string stream = EncryptedStream("pw", 2, plain, "abcdefghijkl");
  // Mode 2 header: 12 salt bytes plus 2 verifier bytes.
  const size_t header = 14;
  // First, middle and last ciphertext byte, and the MAC.
  for (size_t at : {header, header + 2500, header + 4999, stream.size() - 1}) {
    std::string damaged = stream;
    damaged[at] ^= 0x20;
    std::string out;
    // The password passed its check: the data are damaged.
    EXPECT_EQ(Decrypt("pw", 2, damaged, &out, 1024), orDamaged) << at;
    ASSERT_EQ(out.size(), plain.size()) << at;
    size_t differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += out[i] != plain[i];
    // Counter mode: a flipped ciphertext byte flips that plaintext byte only.
    if (at < stream.size() - 10) {
      EXPECT_EQ(differing, 1u) << at;
      EXPECT_NE(out[at - header], plain[at - header]) << at;
    } else {
      EXPECT_EQ(differing, 0u) << at;
    }
  }
}

TEST(TEncryption, MalformedInputEndsInError) {
  const std::string stream = EncryptedStream("pw", 1, "hello world", "saltsalt");
  TEncryption crypt("pw", 1, 64);
  // Declared length below header plus trailer: nothing is read.
  for (int64_t len : {-1, 0, 19}) {
    TMemoryStream source(stream.data(), stream.size());
    EXPECT_EQ(crypt.DecryptStreamEx(source, nullptr, len, false), orError) << len;
    EXPECT_EQ(source.Position(), 0) << len;
  }
  // The source ends before the declared length: in the header nothing is
  // known of the password; in the data or MAC the file is damaged.
  for (size_t cut : {size_t{5}, size_t{12}, size_t{25}, stream.size() - 1}) {
    TMemoryStream source(stream.data(), cut);
    EXPECT_EQ(crypt.DecryptStreamEx(source, nullptr, static_cast<int64_t>(stream.size()), false),
              cut < 10 ? orError : orDamaged) << cut;
  }
  // A declared length longer than the data present.
  TMemoryStream source(stream.data(), stream.size());
  // The declared 1 MiB runs past the end of the data, so the tag cannot be found where expected.
  EXPECT_EQ(crypt.DecryptStreamEx(source, nullptr, 1 << 20, false), orDamaged);
  // Verification only, without destination, succeeds on intact data.
  TMemoryStream again(stream.data(), stream.size());
  // Without a destination the data are still decrypted and the tag is checked.
  EXPECT_EQ(crypt.DecryptStreamEx(again, nullptr, static_cast<int64_t>(stream.size()), false), orOk);
}

TEST(TEncryption, StreamFailuresBecomeErrors) {
  const std::string plain = RandomBytes(3000, 5);
  TEncryption crypt("pw", 3, 1000);
  {
    TMemoryStream source(plain.data(), plain.size());
    TProbeStream dest;
    // The 18-byte mode 3 header is the first write, and it already exceeds the limit of 0.
    dest.FailWritesAfter = 0;  // header cannot be written
    EXPECT_EQ(crypt.EncryptStreamEx(source, dest, false), orError);
  }
  {
    TMemoryStream source(plain.data(), plain.size());
    TProbeStream dest;
    // With buffer 1000 the first block ends at byte 1018 and the second would reach 2018, past the
    // limit of 1518.
    dest.FailWritesAfter = 18 + 1500;  // fails in the second block
    EXPECT_EQ(crypt.EncryptStreamEx(source, dest, false), orError);
  }
  {
    TMemoryStream source(plain.data(), plain.size());
    TProbeStream dest;
    // The data end exactly at 3018, so only the tag write exceeds the limit.
    dest.FailWritesAfter = 18 + 3000;  // trailer cannot be written
    EXPECT_EQ(crypt.EncryptStreamEx(source, dest, false), orError);
  }
  const std::string stream = EncryptedStream("pw", 3, plain);
  TMemoryStream source(stream.data(), stream.size());
  TProbeStream dest;
  // The decrypted first block fits within 1500 bytes; the second would reach 2000.
  dest.FailWritesAfter = 1500;
  EXPECT_EQ(crypt.DecryptStreamEx(source, &dest, static_cast<int64_t>(stream.size()), false),
            orError);
}

TEST(TEncryption, ProgressAndCancel) {
  const std::string plain = RandomBytes(3000, 6);  // a multiple of the buffer
  TEncryption crypt("pw", 1, 1000);
  std::vector<int64_t> counts;
  crypt.SetOnProgress([&](TFileAction action, int64_t count, bool speedLimit) {
    EXPECT_TRUE(speedLimit);
    counts.push_back(action == acEncrypt ? count : action == acDecrypt ? -count : 999999);
  });
  TMemoryStream source(plain.data(), plain.size());
  TMemoryStream dest;
  ASSERT_EQ(crypt.EncryptStreamEx(source, dest, true), orOk);
  // The last full read is followed by one empty read.
  EXPECT_EQ(counts, (std::vector<int64_t>{1000, 2000, 3000, 3000}));

  counts.clear();
  const std::string stream = dest.Bytes();
  TMemoryStream in(stream.data(), stream.size());
  ASSERT_EQ(crypt.DecryptStreamEx(in, nullptr, static_cast<int64_t>(stream.size()), true), orOk);
  // Decryption knows the declared length, so it makes no extra empty read.
  EXPECT_EQ(counts, (std::vector<int64_t>{-1000, -2000, -3000}));

  // Cancel after the first block: no trailer written, none read.
  crypt.SetOnProgress(nullptr);
  int calls = 0;
  // Returns true only on its first call, which comes after the first block has been processed.
  auto cancel = [&] { return ++calls == 1; };
  TMemoryStream src2(plain.data(), plain.size());
  TMemoryStream dst2;
  EXPECT_EQ(crypt.EncryptStreamEx(src2, dst2, false, cancel), orUserBreak);
  // Only the 10-byte mode 1 header and one 1000-byte block were written.
  EXPECT_EQ(dst2.Size(), 10 + 1000);
  calls = 0;
  TMemoryStream in2(stream.data(), stream.size());
  TMemoryStream out2;
  EXPECT_EQ(crypt.DecryptStreamEx(in2, &out2, static_cast<int64_t>(stream.size()), false, cancel),
            orUserBreak);
  EXPECT_EQ(out2.Size(), 1000);
  // Reading stopped after the header and one block; the tag was not read.
  EXPECT_EQ(in2.Position(), 10 + 1000);
}

TEST(TEncryption, PauseEventHoldsTheLoop) {
  const std::string plain = RandomBytes(5000, 8);
  const std::string stream = EncryptedStream("pw", 1, plain);
  TManualResetEvent gate;
  // The gate starts unset, so a 1 ms wait times out.
  EXPECT_FALSE(gate.WaitFor(1));
  TEncryption crypt("pw", 1, 1000);
  crypt.SetEvent(&gate);
  std::atomic<int> blocks{0};
  crypt.SetOnProgress([&](TFileAction, int64_t, bool) { ++blocks; });
  TOpResult result = orError;
  std::thread worker([&] {
    TMemoryStream source(stream.data(), stream.size());
    result = crypt.DecryptStreamEx(source, nullptr, static_cast<int64_t>(stream.size()), false);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // While the gate is unset, no block has been processed.
  EXPECT_EQ(blocks.load(), 0);
  gate.Set();
  EXPECT_TRUE(gate.IsSet());
  worker.join();
  EXPECT_EQ(result, orOk);
  // 5000 bytes with a 1000-byte buffer give 5 progress calls.
  EXPECT_EQ(blocks.load(), 5);
}
