// Copy workers: the round trip of a tiny file (start to seen done, which
// must not cost a fixed sleep) and gunzip throughput.
#include "restore/copy/DecryptThread.h"
#include "restore/copy/GUnZipThread.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

// Created once per process with mkdtemp, which fills in the XXXXXX. The program aborts if this
// fails, since every benchmark writes there.
std::string ScratchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/bench_copy-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl);
  }();
  return dir;
}

void WriteFile(const std::string& name, const std::string& data) {
  FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

}  // namespace

// The timed part is the worker's construction, start and wait. UseRealTime is needed because the
// copy runs on the worker's thread, which the calling thread's CPU time does not show.
static void BM_TinyFileRoundTrip(benchmark::State& state) {
  const std::string src = ScratchDir() + "/tiny", dst = ScratchDir() + "/tiny.out";
  WriteFile(src, std::string(100, 'x'));
  for (auto _ : state) {
    // A fresh destination: replacing one adds a flush to the device.
    state.PauseTiming();
    unlink(dst.c_str());
    state.ResumeTiming();
    TDecryptThread w(src, dst, nullptr, 4096);
    w.SetOverwrite(true);
    w.Start();
    w.WaitFor();
    if (w.ErrorCode()) state.SkipWithError("copy failed");
  }
}
BENCHMARK(BM_TinyFileRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_Gunzip(benchmark::State& state) {
  const std::string src = ScratchDir() + "/data.gz", dst = ScratchDir() + "/data.out";
  std::string plain;
  while (plain.size() < (64u << 20)) plain += "some text line " + std::to_string(plain.size() % 977) + "\n";
  gzFile gz = gzopen(src.c_str(), "wb6");
  gzwrite(gz, plain.data(), static_cast<unsigned>(plain.size()));
  gzclose(gz);
  for (auto _ : state) {
    state.PauseTiming();
    unlink(dst.c_str());
    state.ResumeTiming();
    TGUnZipThread w(src, dst, nullptr);
    w.SetOverwrite(true);
    w.Start();
    w.WaitFor();
    if (w.ErrorCode()) state.SkipWithError(CopyErrorMessage(w.ErrorCode()).c_str());
  }
  // Counts the uncompressed size, so the reported throughput is of output bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->UseRealTime();
