/*
 * Inflates raw deflate data into a copy worker's output buffer with zlib or ISA-L, chosen by
 * FInflateEngine, and keeps the running gzip CRC-32 and total of what comes out. InflateBlocks
 * checks the compressed length L, allocates the input buffer once and hands off to one engine.
 * Both engines pull input through ReadInput, which never reads past L bytes, and push each filled
 * buffer through WriteOutput, which enforces FOutputLimit, updates FCrc and UTotal, reports
 * progress and writes to Dest if given. GiveBack then seeks Source back over bytes read past the
 * stream's end.
 */
#include "restore/copy/Inflate.h"

#include "common/fs/WinError.h"
#include "restore/copy/CopyThread.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <zlib.h>
#ifdef AV_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace {
// Size of FInBuffer and the most ReadInput asks for at once; the buffer is allocated on first use
// and reused for later entries.
constexpr uint32_t InflateInBufSize = 256 * 1024;
}  // namespace

// ISA-L's folding version where available.
uint32_t UpdateGzipCrc(uint32_t Crc, const uint8_t* Data, size_t Len) {
#ifdef AV_HAVE_ISAL
  // The length is fed in pieces of at most 1 GiB (1u << 30 bytes): a 3 GiB buffer takes three
  // calls, each continuing from the previous Crc.
  while (Len > 0) {
    const uint64_t n = std::min<size_t>(Len, 1u << 30);
    Crc = crc32_gzip_refl(Crc, Data, n);
    Data += n;
    Len -= n;
  }
  return Crc;
#else
  // crc32_z takes a size_t length, so the whole buffer goes in one call.
  return static_cast<uint32_t>(crc32_z(Crc, Data, Len));
#endif
}

bool IsalAvailable() {
#ifdef AV_HAVE_ISAL
  return true;
#else
  return false;
#endif
}

TInflateEngine DefaultInflateEngine() {
  // Every worker asks; the environment is read once.
  static const TInflateEngine engine = [] {
    // The static is initialised once, thread-safely, by the first caller, so later changes to the
    // variable are not seen. zlib is chosen when ISA-L is not built in or the value is exactly
    // "zlib"; any other value, or none, gives ISA-L.
    const char* e = std::getenv("ARCAVO_INFLATE");
    if (!IsalAvailable() || (e && std::string(e) == "zlib")) return TInflateEngine::Zlib;
    return TInflateEngine::Isal;
  }();
  return engine;
}

uint32_t TCopyThread::ReadInput(TStream& Source, int64_t& Remaining, int64_t& Got) {
  // At most one buffer and never more than is left of the L compressed bytes: with Remaining 100
  // 000 the read asks for 100 000, not 262 144. Once Remaining is 0 nothing is read, Got stays 0
  // and the call fails as a premature end.
  const int64_t n = std::min<int64_t>(InflateInBufSize, Remaining);
  Got = 0;
  try {
    if (n > 0) Got = Source.Read(FInBuffer.get(), n);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  if (Got <= 0) {
    // The data end before the deflate stream does.
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  Remaining -= Got;
  return 0;
}

uint32_t TCopyThread::WriteOutput(TStream* Dest, bool SpeedLimit, size_t Produced) {
  if (Produced == 0) return 0;
  // An entry that inflates to more than it declares is damaged (or
  // hostile): nothing beyond the declared size is written.
  if (FOutputLimit >= 0 && static_cast<int64_t>(Produced) > FOutputLimit - UTotal) {
    FSysErrMsg = "The data inflate to more than the declared size";
    return ceReadFile;
  }
  const uint8_t* out = Buffer();
  // With Dest null the data are still checked and counted, only not written.
  FCrc = UpdateGzipCrc(FCrc, out, Produced);
  UTotal += static_cast<int64_t>(Produced);
  DoProgress(acUnCompress, SpeedLimit, UTotal);
  return Dest ? WriteBlock(*Dest, out, static_cast<int64_t>(Produced)) : 0;
}

uint32_t TCopyThread::InflateBlocks(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
  // A negative compressed length fails as a premature end before any buffer is allocated.
  if (L < 0) {
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  if (!FInBuffer) FInBuffer.reset(new uint8_t[InflateInBufSize]);
  return FInflateEngine == TInflateEngine::Isal ? InflateIsal(Source, Dest, SpeedLimit, L)
                                                : InflateZlib(Source, Dest, SpeedLimit, L);
}

uint32_t TCopyThread::InflateZlib(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
  z_stream z{};
  // Negative window bits select raw deflate with a 32 KiB window: no zlib or gzip header or
  // trailer is expected. An init failure is reported as lack of memory.
  if (inflateInit2(&z, -15) != Z_OK) {
    RecordSysError(ERROR_NOT_ENOUGH_MEMORY);
    return ceReadFile;
  }
  int64_t remaining = L;
  int ret = Z_OK;
  uint32_t r = 0;
  // Each outer pass fills Buffer() up to FBufSize, writes what came out and then checks for
  // cancel; the inner loop reads input only when the decoder has room left but nothing more to
  // give.
  while (!r) {
    WaitWhilePaused();
    z.next_out = Buffer();
    z.avail_out = FBufSize;
    // Inflate first: the decoder may still hold input it has taken in.
    while (z.avail_out > 0 && ret != Z_STREAM_END) {
      ret = inflate(&z, Z_NO_FLUSH);
      const bool failed = ret != Z_OK && ret != Z_BUF_ERROR && ret != Z_STREAM_END;
      if (!failed && (ret == Z_STREAM_END || z.avail_out == 0)) break;
      // Input left but no progress is broken data as well.
      if (failed || z.avail_in > 0) {
        FSysErrMsg = z.msg ? z.msg : "inflate failed";
        r = ceReadFile;
        break;
      }
      int64_t got;
      if ((r = ReadInput(Source, remaining, got))) break;
      z.next_in = FInBuffer.get();
      z.avail_in = static_cast<uInt>(got);
    }
    // The pass that reaches the stream end is written too, so the last partial buffer is kept; a
    // user break is seen only after the write.
    if (!r) r = WriteOutput(Dest, SpeedLimit, FBufSize - z.avail_out);
    if (r) break;
    if (FUserBreak.load(std::memory_order_relaxed))
      r = ceUserBreak;
    else if (ret == Z_STREAM_END)
      break;
  }
  // inflate may have taken bytes beyond the end of the stream; they go back to Source so the
  // caller reads what follows the deflate data next.
  if (!r && z.avail_in > 0) r = GiveBack(Source, z.avail_in);
  inflateEnd(&z);
  return r;
}

uint32_t TCopyThread::InflateIsal(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L) {
#ifdef AV_HAVE_ISAL
  auto st = std::make_unique<inflate_state>();
  isal_inflate_init(st.get());
  // Raw deflate: ISA-L parses no header and keeps no checksum; FCrc is kept by WriteOutput.
  st->crc_flag = ISAL_DEFLATE;
  int64_t remaining = L;
  uint32_t r = 0;
  while (!r) {
    WaitWhilePaused();
    st->next_out = Buffer();
    st->avail_out = FBufSize;
    // Inflate first: the decoder keeps input in its bit buffer.
    while (st->avail_out > 0 && st->block_state != ISAL_BLOCK_FINISH) {
      const int ret = isal_inflate(st.get());
      if (ret >= 0 && (st->block_state == ISAL_BLOCK_FINISH || st->avail_out == 0)) break;
      if (ret < 0 || st->avail_in > 0) {
        FSysErrMsg = "invalid deflate data";
        r = ceReadFile;
        break;
      }
      int64_t got;
      if ((r = ReadInput(Source, remaining, got))) break;
      st->next_in = FInBuffer.get();
      st->avail_in = static_cast<uint32_t>(got);
    }
    if (!r) r = WriteOutput(Dest, SpeedLimit, FBufSize - st->avail_out);
    if (r) break;
    if (FUserBreak.load(std::memory_order_relaxed))
      r = ceUserBreak;
    else if (st->block_state == ISAL_BLOCK_FINISH)
      break;
  }
  // Bytes read ahead: unused input and whole bytes still in the bit buffer.
  if (!r) {
    // read_in_length counts bits still held, and only whole bytes go back: 5 unused input bytes
    // and 19 buffered bits give back 5 + 2 = 7 bytes.
    const int64_t back = static_cast<int64_t>(st->avail_in) + st->read_in_length / 8;
    if (back > 0) r = GiveBack(Source, back);
  }
  return r;
#else
  // Built without ISA-L, the Isal engine runs zlib instead.
  return InflateZlib(Source, Dest, SpeedLimit, L);
#endif
}

uint32_t TCopyThread::GiveBack(TStream& Source, int64_t Count) {
  try {
    // A relative seek back by Count bytes; a stream error is recorded and reported as a read
    // failure.
    Source.Seek(-Count, soCurrent);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  return 0;
}
