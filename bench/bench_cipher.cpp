// Cipher speed against OpenSSL used directly, in one run:
// - DecryptStream of 256 MiB (memory to memory, 512 KiB work buffer) vs the
//   raw cost of its primitives: an AES-256-ECB keystream of the same length
//   plus HMAC-SHA1 over the same bytes;
// - key derivation of one mode-3 stream vs OpenSSL's PKCS5_PBKDF2_HMAC.
// Prints the ratios at the end (throughput of ours / baseline).
#include "common/crypto/AesLib.h"
#include "common/crypto/HmacSha1.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>

namespace {

// 256 MiB passed through a 512 KiB buffer makes 512 buffers per iteration. Both sizes are
// multiples of 8 and of 16, which the fill loop and the unpadded ECB both need.
constexpr size_t kDataSize = 256u << 20;
constexpr uint32_t kBufSize = 512u << 10;
const std::string kPassword = "benchmark password";

// Built once on first use and shared by every benchmark. Each benchmark calls it before its timed
// loop, so building it is never measured. Seed 1 gives the same plaintext on every run.
const std::string& Stream() {
  static const std::string stream = [] {
    std::string plain(kDataSize, '\0');
    std::mt19937_64 gen(1);
    for (size_t i = 0; i < plain.size(); i += 8) {
      uint64_t v = gen();
      std::memcpy(&plain[i], &v, 8);
    }
    // Uses the same password, mode 3 and buffer size as the decrypting benchmarks, so their
    // decryption matches this stream.
    TEncryption crypt(kPassword, 3, kBufSize);
    TMemoryStream source(plain.data(), plain.size());
    TMemoryStream dest;
    crypt.EncryptStream(source, dest, false);
    return dest.Bytes();
  }();
  return stream;
}

void BM_DecryptStream(benchmark::State& state) {
  const std::string& stream = Stream();
  TEncryption crypt(kPassword, 3, kBufSize);
  TMemoryStream dest;
  // Sized once outside the loop and rewound in each iteration, so the timed work writes into
  // memory that is already allocated.
  dest.SetSize(kDataSize);
  for (auto _ : state) {
    TMemoryStream source(stream.data(), stream.size());
    dest.SetPosition(0);
    if (!crypt.DecryptStream(source, &dest, static_cast<int64_t>(stream.size()), false))
      state.SkipWithError("decryption failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

void BM_OpenSslKeystreamAndHmac(benchmark::State& state) {
  const std::string& stream = Stream();
  const uint8_t* data = reinterpret_cast<const uint8_t*>(stream.data()) + 18;
  // Each 16-byte counter block gets an increasing 64-bit count in its first 8 bytes, and the rest
  // stays zero. Encrypting those blocks with ECB yields a counter-mode keystream; no XOR with the
  // data is done here.
  std::vector<uint8_t> counters(kBufSize), keystream(kBufSize);
  uint8_t key[32] = {1, 2, 3}, mac[20];
  EVP_CIPHER_CTX* aes = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(aes, EVP_aes_256_ecb(), nullptr, key, nullptr);
  // Padding is off because every update is a whole 512 KiB, which is a multiple of the 16-byte
  // block.
  EVP_CIPHER_CTX_set_padding(aes, 0);
  EVP_MAC* hmacAlg = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* hmac = EVP_MAC_CTX_new(hmacAlg);
  char sha1[] = "SHA1";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0), OSSL_PARAM_construct_end()};
  for (auto _ : state) {
    // The HMAC is restarted and the counter reset to 0 in each iteration, so every iteration
    // repeats the same 256 MiB of work.
    EVP_MAC_init(hmac, key, 32, params);
    uint64_t ctr = 0;
    for (size_t at = 0; at < kDataSize; at += kBufSize) {
      for (size_t b = 0; b < kBufSize; b += 16) {
        ++ctr;
        std::memcpy(&counters[b], &ctr, 8);
      }
      int n;
      EVP_EncryptUpdate(aes, keystream.data(), &n, counters.data(), kBufSize);
      EVP_MAC_update(hmac, data + at, kBufSize);
      benchmark::DoNotOptimize(keystream.data());
    }
    size_t len;
    EVP_MAC_final(hmac, mac, &len, sizeof mac);
    benchmark::DoNotOptimize(mac);
  }
  EVP_MAC_CTX_free(hmac);
  EVP_MAC_free(hmacAlg);
  EVP_CIPHER_CTX_free(aes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

// Uses the same password, 16-byte salt, 1000 rounds and 66-byte output as the OpenSSL row, so both
// rows do equal work.
void BM_KeyDerivationMode3(benchmark::State& state) {
  THmacSha1Key pwd(kPassword.data(), kPassword.size());
  const uint8_t salt[16] = {9, 8, 7};
  uint8_t out[66];
  for (auto _ : state) {
    Pbkdf2HmacSha1(pwd, salt, sizeof salt, 1000, out, sizeof out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_OpenSslPbkdf2Mode3(benchmark::State& state) {
  const uint8_t salt[16] = {9, 8, 7};
  uint8_t out[66];
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()), salt, sizeof salt,
                      1000, EVP_sha1(), sizeof out, out);
    benchmark::DoNotOptimize(out);
  }
}

// Passes no destination and does not check the result. No byte count is set, so this row reports
// time only and enters no ratio.
void BM_VerifyOnly(benchmark::State& state) {
  const std::string& stream = Stream();
  TEncryption crypt(kPassword, 3, kBufSize);
  for (auto _ : state) {
    TMemoryStream source(stream.data(), stream.size());
    crypt.DecryptStream(source, nullptr, static_cast<int64_t>(stream.size()), false);
  }
}
BENCHMARK(BM_VerifyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslKeystreamAndHmac)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDerivationMode3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslPbkdf2Mode3)->Unit(benchmark::kMicrosecond);

// Keeps the best time per benchmark (seconds per iteration) for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Best;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Skips aggregate rows (such as mean or median when repetitions are set), failed runs and
      // empty runs. Across repetitions the smallest per-iteration time is kept.
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      // CPU time: the machine may be shared, and both sides run on one thread.
      double t = r.cpu_accumulated_time / static_cast<double>(r.iterations);
      std::string name = r.run_name.function_name;
      if (!Best.count(name) || t < Best[name]) Best[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each ratio divides the baseline's time by ours, which equals our throughput over the
  // baseline's. For example, 0.20 s for ours against 0.10 s gives 50%, printed as 1280 vs 2560
  // MiB/s. A line appears only when both of its rows ran, since a filter may leave one out.
  auto& b = reporter.Best;
  if (b.count("BM_DecryptStream") && b.count("BM_OpenSslKeystreamAndHmac"))
    std::printf("DecryptStream throughput vs OpenSSL AES-256-ECB keystream + HMAC-SHA1: %.0f%% "
                "(%.0f MiB/s vs %.0f MiB/s)\n",
                100.0 * b["BM_OpenSslKeystreamAndHmac"] / b["BM_DecryptStream"],
                kDataSize / 1048576.0 / b["BM_DecryptStream"],
                kDataSize / 1048576.0 / b["BM_OpenSslKeystreamAndHmac"]);
  if (b.count("BM_KeyDerivationMode3") && b.count("BM_OpenSslPbkdf2Mode3"))
    std::printf("Key derivation, one mode-3 stream: %.3f ms (OpenSSL PKCS5_PBKDF2_HMAC %.3f ms)\n",
                1000 * b["BM_KeyDerivationMode3"], 1000 * b["BM_OpenSslPbkdf2Mode3"]);
  benchmark::Shutdown();
  return 0;
}
