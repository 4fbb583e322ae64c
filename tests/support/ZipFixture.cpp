/*
 * Builds ZIP archives in memory for tests. Each entry gets a local header, data and an optional
 * data descriptor, followed by the central directory and end records. Options allow deliberate
 * variations such as a bad CRC, an overridden method, encrypted names, AES encryption through
 * EncryptedStream and zip64 fields. A split archive is cut into segments of SegmentSize bytes,
 * with disk numbers and offsets made relative to the segment holding each position.
 * ZipFixtureBytes and WriteZipFixture both go through ZipFixtureSegments.
 */
#include "support/ZipFixture.h"

#include "support/LittleEndian.h"

#include "common/fs/PathUtils.h"
#include "support/EncFixture.h"
#include "support/FixtureFiles.h"

#include <zlib.h>

#include <stdexcept>

namespace {


struct TWritten {
  int64_t Offset;  // logical position of the local header
  uint32_t Crc;
  int64_t CSize, USize;
  uint16_t Method, Flag;
  std::string Name, Extra;  // central extra fields without zip64
};

// Builds the AES extra field: header id, data size 7, then the version, "AE", the key mode byte
// and the real compression method.
std::string AesField(int Version, int Mode, int Method) {
  std::string f;
  Put16(f, 0x9901);
  Put16(f, 7);
  Put16(f, Version);
  f += "AE";
  f += static_cast<char>(Mode);
  Put16(f, Method);
  return f;
}

}  // namespace

std::string DeflateRaw(const std::string& Data, int Level) {
  z_stream z{};
  // Negative window bits give raw deflate data with no zlib header or trailer, as ZIP entries
  // carry it.
  if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The buffer is sized from deflateBound so that a single Z_FINISH call completes the stream.
  std::string out(deflateBound(&z, Data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<std::string> ZipFixtureSegments(const std::vector<TZipFixtureEntry>& Entries,
                                            const TZipFixtureOptions& Options) {
  const int64_t S = Options.SegmentSize;
  std::string out;
  // A split archive may begin with the split marker, which shifts every later offset by four
  // bytes.
  if (S > 0 && Options.SplitMarker) Put32(out, 0x08074B50);
  // With S = 100, position 250 lies on disk 2 at relative offset 50. Without splitting, everything
  // is on disk 0.
  auto disk = [&](int64_t p) -> uint32_t { return S > 0 ? static_cast<uint32_t>(p / S) : 0; };
  auto rel = [&](int64_t p) -> int64_t { return S > 0 ? p % S : p; };

  std::vector<TWritten> written;
  for (const TZipFixtureEntry& e : Entries) {
    TWritten w;
    w.Offset = static_cast<int64_t>(out.size());
    w.USize = static_cast<int64_t>(e.Data.size());
    w.Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()),
                                        static_cast<uInt>(e.Data.size())));
    // Flipping bits of the true CRC guarantees a mismatch that the reader must detect.
    if (e.BadCrc) w.Crc ^= 0x5A5A5A5A;
    // The CRC and USize come from the plain data, before compression or encryption.
    std::string data = e.Method == 8 ? DeflateRaw(e.Data) : e.Data;
    w.Flag = e.Flag;
    std::string localExtra;
    if (!e.Password.empty()) {
      data = EncryptedStream(e.Password, e.KeyMode, data);
      w.Method = 99;
      w.Flag |= 0x0001;
      // AES version 2 entries store a zero CRC.
      if (e.AesVersion == 2) w.Crc = 0;
      localExtra = AesField(e.AesVersion, e.KeyMode, e.Method);
      w.Extra = localExtra;
    } else {
      w.Method = e.Method;
    }
    // A StoredMethod other than 0xFFFF overrides the method written to both headers, while the
    // data stays as built.
    if (e.StoredMethod != 0xFFFF) w.Method = e.StoredMethod;
    w.CSize = static_cast<int64_t>(data.size());
    w.Name = e.Name;
    if (!e.EncryptedName.empty()) {
      w.Flag |= 0x0100;
      std::string plain;
      // The name gets a 16-bit length prefix before encryption. The name password and key mode
      // fall back to the entry's own when unset.
      Put16(plain, static_cast<uint32_t>(e.EncryptedName.size()));
      plain += e.EncryptedName;
      const std::string& pwd = e.NamePassword.empty() ? e.Password : e.NamePassword;
      std::string enc = EncryptedStream(pwd, e.NameKeyMode ? e.NameKeyMode : e.KeyMode, plain);
      std::string f;
      Put16(f, 0x9909);
      Put16(f, static_cast<uint32_t>(enc.size()));
      w.Extra += f + enc;
    }
    if (e.DataDescriptor) w.Flag |= 0x0008;
    w.Extra += e.CentralExtra;

    std::string h;
    Put32(h, 0x04034B50);
    Put16(h, Options.Zip64 ? 45 : 20);
    Put16(h, w.Flag);
    Put16(h, w.Method);
    Put32(h, e.DosTime);
    bool dd = e.DataDescriptor;
    // With a data descriptor, the CRC and sizes in the local header are zero and follow the data
    // instead.
    Put32(h, dd ? 0 : w.Crc);
    if (Options.Zip64) {
      Put32(h, 0xFFFFFFFF);
      Put32(h, 0xFFFFFFFF);
      std::string z;
      Put16(z, 1);
      Put16(z, 16);
      Put64(z, dd ? 0 : static_cast<uint64_t>(w.USize));
      Put64(z, dd ? 0 : static_cast<uint64_t>(w.CSize));
      // The zip64 extra carries the two 8-byte sizes that the header marks as 0xFFFFFFFF, and it
      // goes ahead of any AES field.
      localExtra = z + localExtra;
    } else {
      Put32(h, dd ? 0 : static_cast<uint32_t>(w.CSize));
      Put32(h, dd ? 0 : static_cast<uint32_t>(w.USize));
    }
    Put16(h, static_cast<uint32_t>(w.Name.size()));
    Put16(h, static_cast<uint32_t>(localExtra.size()));
    out += h + w.Name + localExtra + data;
    // The descriptor uses 8-byte sizes in zip64 mode and 4-byte sizes otherwise.
    if (dd) {
      std::string d;
      Put32(d, 0x08074B50);
      Put32(d, w.Crc);
      if (Options.Zip64) {
        Put64(d, static_cast<uint64_t>(w.CSize));
        Put64(d, static_cast<uint64_t>(w.USize));
      } else {
        Put32(d, static_cast<uint32_t>(w.CSize));
        Put32(d, static_cast<uint32_t>(w.USize));
      }
      out += d;
    }
    written.push_back(std::move(w));
  }

  const int64_t dirStart = static_cast<int64_t>(out.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const TWritten& w = written[i];
    const TZipFixtureEntry& e = Entries[i];
    std::string extra;
    if (Options.Zip64) {
      Put16(extra, 1);
      Put16(extra, 24);
      Put64(extra, static_cast<uint64_t>(w.USize));
      Put64(extra, static_cast<uint64_t>(w.CSize));
      // The central zip64 extra also carries the local header offset, relative to its segment.
      Put64(extra, static_cast<uint64_t>(rel(w.Offset)));
    }
    extra += w.Extra;
    std::string h;
    Put32(h, 0x02014B50);
    Put16(h, e.MadeBy);
    Put16(h, Options.Zip64 ? 45 : 20);
    Put16(h, w.Flag);
    Put16(h, w.Method);
    Put32(h, e.DosTime);
    Put32(h, w.Crc);
    uint32_t big = Options.Zip64 ? 0xFFFFFFFF : 0;
    Put32(h, big ? big : static_cast<uint32_t>(w.CSize));
    Put32(h, big ? big : static_cast<uint32_t>(w.USize));
    Put16(h, static_cast<uint32_t>(w.Name.size()));
    Put16(h, static_cast<uint32_t>(extra.size()));
    Put16(h, 0);
    // This is the disk of the segment holding the local header, computed from the unsplit
    // position.
    Put16(h, disk(w.Offset));
    Put16(h, 0);
    Put32(h, e.ExtAttr);
    Put32(h, big ? big : static_cast<uint32_t>(rel(w.Offset)));
    out += h + w.Name + extra;
  }
  const int64_t dirEnd = static_cast<int64_t>(out.size());
  const int64_t endBlock = dirEnd;
  // Segments are cut every S bytes up to the end of the directory; the end
  // records stay whole in the last segment.
  std::vector<int64_t> cuts;
  // Cuts fall only before the end of the directory, so the end records stay in the last segment
  // even past S bytes. With S = 100 and the directory ending at 250, the cuts are 100 and 200,
  // giving three segments and lastDisk 2.
  if (S > 0)
    for (int64_t c = S; c < endBlock; c += S) cuts.push_back(c);
  uint32_t lastDisk = static_cast<uint32_t>(cuts.size());
  auto segStart = [&](uint32_t d) { return d == 0 ? int64_t{0} : cuts[d - 1]; };
  // The directory's disk and offset refer to the segment in which the directory starts.
  uint32_t dirDisk = disk(dirStart);
  int64_t dirRel = dirStart - segStart(dirDisk);
  uint64_t count = Entries.size();

  if (Options.Zip64) {
    // This is the offset of the zip64 end record within the last segment, which the locator
    // records.
    int64_t z64 = static_cast<int64_t>(out.size()) - segStart(lastDisk);
    std::string z;
    Put32(z, 0x06064B50);
    // The record size counts only the bytes that follow this field.
    Put64(z, 44);
    Put16(z, 45);
    Put16(z, 45);
    Put32(z, lastDisk);
    Put32(z, dirDisk);
    Put64(z, count);
    Put64(z, count);
    Put64(z, static_cast<uint64_t>(dirEnd - dirStart));
    Put64(z, static_cast<uint64_t>(dirRel));
    Put32(z, 0x07064B50);
    Put32(z, lastDisk);
    Put64(z, static_cast<uint64_t>(z64));
    // The locator's disk total is one more than the last disk number.
    Put32(z, lastDisk + 1);
    out += z;
  }
  std::string end;
  Put32(end, 0x06054B50);
  // In zip64 mode every count and size field is set to all ones, so readers take the values from
  // the zip64 records.
  Put16(end, Options.Zip64 ? 0xFFFF : lastDisk);
  Put16(end, Options.Zip64 ? 0xFFFF : dirDisk);
  Put16(end, Options.Zip64 ? 0xFFFF : static_cast<uint32_t>(count));
  Put16(end, Options.Zip64 ? 0xFFFF : static_cast<uint32_t>(count));
  Put32(end, Options.Zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(dirEnd - dirStart));
  Put32(end, Options.Zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(dirRel));
  Put16(end, static_cast<uint32_t>(Options.Comment.size()));
  out += end + Options.Comment;

  std::vector<std::string> segments;
  int64_t from = 0;
  for (int64_t c : cuts) {
    segments.push_back(out.substr(from, c - from));
    from = c;
  }
  segments.push_back(out.substr(from));
  return segments;
}

std::string ZipFixtureBytes(const std::vector<TZipFixtureEntry>& Entries, const TZipFixtureOptions& Options) {
  TZipFixtureOptions o = Options;
  // Forcing SegmentSize to 0 yields a single segment holding the whole archive.
  o.SegmentSize = 0;
  return ZipFixtureSegments(Entries, o).front();
}

int WriteZipFixture(const std::string& Path, const std::vector<TZipFixtureEntry>& Entries,
                    const TZipFixtureOptions& Options) {
  std::vector<std::string> segs = ZipFixtureSegments(Entries, Options);
  // Every segment but the last goes to Path with the extension .z01, .z02 and so on. The last
  // segment takes Path itself.
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    char ext[24];
    snprintf(ext, sizeof ext, ".z%02zu", i + 1);
    WriteFileBytes(ChangeFileExt(Path, ext), segs[i]);
  }
  WriteFileBytes(Path, segs.back());
  // Returns the segment count, which is 1 for an unsplit archive.
  return static_cast<int>(segs.size());
}
