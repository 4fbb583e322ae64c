/*
 * Parses a gzip member header at the stream's current position and leaves the stream at the first
 * byte of the deflate data. A buffered reader consumes the fields, and a header that ends early
 * surfaces as the return code 4. Sizes come from subfield 1 when present, otherwise from the
 * file's length and its 4-byte trailer. The key mode comes from subfield 0x5856 when flag 0x20 is
 * set. Extension tests and the file-info query build on the parser.
 */
#include "restore/copy/GzHeader.h"

#include "common/fs/ExtFileStream.h"
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/StrUtils.h"
#include "common/base/TextCodec.h"

#include <cstring>
#include <memory>

namespace {

struct EGzShort {};  // the header ends before a field it announces

// Buffered little-endian reader; the stream position is set to the first
// unread byte by Finish.
class TGzReader {
public:
  // FStart is taken at construction, so Finish can place the stream after exactly the bytes
  // consumed, even though Fill may have read up to 4096 bytes past them.
  TGzReader(TStream& S) : FStream(S), FStart(S.Position()) {}
  uint8_t Byte() {
    if (FPos == FLen) Fill();
    ++FConsumed;
    return FBuf[FPos++];
  }
  uint16_t U16() {
    // The low byte is read in its own statement, so the first byte on disk is always the low one.
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  uint64_t U64() {
    const uint64_t lo = U32();
    return lo | (static_cast<uint64_t>(U32()) << 32);
  }
  void Skip(int64_t n) {
    while (n > 0) {
      if (FPos == FLen) Fill();
      const int64_t k = std::min<int64_t>(n, FLen - FPos);
      FPos += k;
      FConsumed += k;
      n -= k;
    }
  }
  int64_t Consumed() const { return FConsumed; }
  void Finish() { FStream.SetPosition(FStart + FConsumed); }

private:
  // At the stream's end this throws EGzShort, so a caller never reads past the header's real data.
  void Fill() {
    FLen = FStream.Read(FBuf, sizeof FBuf);
    FPos = 0;
    if (FLen <= 0) {
      FLen = 0;
      throw EGzShort{};
    }
  }
  TStream& FStream;
  int64_t FStart;
  int64_t FConsumed = 0;
  uint8_t FBuf[4096];
  int64_t FPos = 0, FLen = 0;
};

// The extension (from the last dot of the name part) equals the ASCII
// text Ext without regard to case; asked for every file of a backup.
bool HasExt(const std::string& FileName, const char* Ext) {
  // The search stops at the last '.' or '/', so a dot in a directory name never counts. For
  // "a/b.GZ" with ".gz", dot is 3, 6 - 3 equals the length 3, and 'G' folds to 'g'. Only FileName
  // is folded, so Ext must be lower case to match.
  const size_t dot = FileName.find_last_of("./");
  if (dot == std::string::npos || FileName[dot] != '.') return false;
  const size_t len = std::strlen(Ext);
  if (FileName.size() - dot != len) return false;
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(FileName[dot + i]);
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != static_cast<unsigned char>(Ext[i])) return false;
  }
  return true;
}

}  // namespace

int ReadGzHeader(TStream& Source, std::string& Filename, uint32_t& UnixTime, int64_t& CSize,
                 int64_t& USize, int32_t& EncMode, bool* UsizeFromHeader) {
  CSize = 0;
  USize = 0;
  int32_t rawMode = 0;
  bool sizesGiven = false;
  try {
    const int64_t start = Source.Position();
    TGzReader r(Source);
    // A bad magic gives 8, a code distinct from the 4 that every short or inconsistent header
    // gives.
    if (r.Byte() != 0x1F || r.Byte() != 0x8B) return 8;
    r.Byte();  // CM
    const uint8_t flg = r.Byte();
    UnixTime = r.U32();
    r.Byte();  // XFL
    const uint8_t os = r.Byte();
    if (flg & 0x04) {
      // Every subfield must fit into what remains of XLEN; lengths that lie
      // make the header unreadable instead of shifting the parse.
      int64_t xlen = r.U16();
      while (xlen > 2) {
        const uint16_t id = r.U16();
        xlen -= 2;
        if (id == 1) {
          // Subfield 1 needs its 2-byte length plus two 8-byte sizes, which is 18 bytes.
          if (xlen < 18) return 4;
          r.U16();
          CSize = static_cast<int64_t>(r.U64());
          USize = static_cast<int64_t>(r.U64());
          if (CSize < 0 || USize < 0) return 4;
          sizesGiven = true;
          xlen -= 18;
        } else if (id == 0x5856) {
          if (xlen < 4) return 4;
          r.U16();
          rawMode = r.U16();
          xlen -= 4;
        } else {
          if (xlen < 2) return 4;
          const uint16_t n = r.U16();
          if (xlen < n + 2) return 4;
          r.Skip(n);
          xlen -= n + 2;
        }
      }
      // Skips the 0 to 2 bytes left in XLEN, which are too few to hold another subfield.
      r.Skip(xlen);
    }
    if (flg & 0x08) {
      std::string raw;
      for (uint8_t c; (c = r.Byte()) != 0;) {
        // A name longer than GzMaxNameLength bytes makes the header unreadable. The comment field
        // below has no such bound.
        if (raw.size() >= GzMaxNameLength) return 4;
        raw.push_back(static_cast<char>(c));
      }
      // OS 0 (FAT) names are in the ANSI code page, all others in UTF-8.
      Filename = os == 0 ? AnsiToUtf8(raw) : SanitizeUtf8(raw);
    } else {
      Filename.clear();
    }
    if (flg & 0x10)
      while (r.Byte() != 0) {
      }
    // The header CRC is skipped, not checked.
    if (flg & 0x02) r.Skip(2);
    // With flag 0x20 set but no 0x5856 subfield, the mode is 0.
    EncMode = (flg & 0x20) ? rawMode : -1;
    r.Finish();
    const int64_t pos = start + r.Consumed();
    const int64_t size = Source.Size();
    // No room for the trailer: a truncated file.
    if (size < pos + 8) return 4;
    // Example: for a file of 1000 bytes whose header ends at 20, CSize is 1000 - 20 - 8 = 972.
    if (CSize == 0) CSize = size - pos - 8;
    // This branch also runs when subfield 1 gave USize 0. The ISIZE field holds the size modulo
    // 2^32, so it does not count as given by the header.
    if (USize == 0) {
      sizesGiven = false;
      uint8_t t[4];
      Source.SetPosition(size - 4);
      Source.ReadBuffer(t, 4);
      USize = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<int64_t>(t[3]) << 24);
      Source.SetPosition(pos);
    }
  } catch (const EGzShort&) {
    return 4;
  } catch (const Exception&) {
    return 4;
  }
  if (UsizeFromHeader) *UsizeFromHeader = sizesGiven;
  return 0;
}

bool GetGzFileInfo(const std::string& FileName, TGzFileInfo& Info) {
  // The defaults are set before the open, so a file that cannot be read still leaves Count, CSize,
  // Attr and a current time in Info.
  Info.Count = 1;
  Info.CSize = 0;
  Info.Attr = 0xFFFF;
  Info.UnixTime = static_cast<uint32_t>(FileTimeToUnixTime(NowFileTime()));
  const std::string xl = ExtendedPath(FileName);
  std::unique_ptr<TExtFileStream> s;
  try {
    s = std::make_unique<TExtFileStream>(xl, fmOpenRead | fmShareDenyNone);
  } catch (const Exception&) {
    return false;
  }
  int32_t mode = -1;
  if (ReadGzHeader(*s, Info.Filename, Info.UnixTime, Info.CSize, Info.USize, mode) != 0) return false;
  Info.EncMode = mode;
  Info.Encrypted = mode >= 0;
  Info.Attr = static_cast<uint16_t>(FileGetAttr(xl));
  return true;
}

bool IsGzFile(const std::string& FileName) { return HasExt(FileName, ".gz"); }
bool IsGzeFile(const std::string& FileName) { return HasExt(FileName, ".gze"); }
bool IsEncFile(const std::string& FileName) { return HasExt(FileName, ".enc"); }
bool IsZipFile(const std::string& FileName) { return HasExt(FileName, ".zip"); }
