/*
 * Builds one-member gzip files byte by byte. RawDeflate compresses the data with zlib. GzBytes can
 * encrypt that data, then assembles the header, extra field, name, comment, header CRC, data and
 * trailer from the option flags. WriteGzFile saves the result.
 */
#include "support/GzFixture.h"

#include "support/LittleEndian.h"

#include "support/EncFixture.h"
#include "support/FixtureFiles.h"

#include <stdexcept>
#include <zlib.h>

namespace {


}  // namespace

// Window bits of -15 give bare deflate data without a zlib or gzip wrapper; the output is sized
// with deflateBound so that one Z_FINISH call can finish, and anything else throws.
std::string RawDeflate(const std::string& Plain, int Level) {
  z_stream z{};
  if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, Plain.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Plain.data()));
  z.avail_in = static_cast<uInt>(Plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

std::string GzBytes(const std::string& Plain, const TGzFixtureOptions& O) {
  std::string data = RawDeflate(Plain, O.Level);
  // Encryption wraps the compressed data, so subfield 1 records the encrypted length while the
  // trailer keeps the CRC and length of Plain.
  if (O.Encrypt) data = EncryptedStream(O.Password, O.EncMode, data, O.Salt);
  uint8_t flg = 0;
  std::string extra = O.OtherSubfields;
  // Subfield 1 has id 1 and length 16, then two 64-bit sizes, 20 bytes in all.
  if (O.SizeField) {
    Put16(extra, 1);
    Put16(extra, 16);
    Put64(extra, data.size());
    Put64(extra, O.USizeOverride >= 0 ? static_cast<uint64_t>(O.USizeOverride) : Plain.size());
  }
  if (O.Encrypt) {
    // 0x5856 written little-endian gives the bytes 'V' and 'X'; length 2 and the mode follow, and
    // FLG bit 0x20 marks the data as encrypted.
    Put16(extra, 0x5856);
    Put16(extra, 2);
    Put16(extra, static_cast<uint32_t>(O.EncMode));
    flg |= 0x20;
  }
  if (!extra.empty()) flg |= 0x04;
  if (O.HasName) flg |= 0x08;
  if (!O.Comment.empty()) flg |= 0x10;
  if (O.HeaderCrc) flg |= 0x02;
  std::string s = "\x1F\x8B\x08";
  s.push_back(static_cast<char>(flg));
  Put32(s, O.MTime);
  // The XFL byte is always zero.
  s.push_back('\0');
  s.push_back(static_cast<char>(O.Os));
  if (!extra.empty()) {
    Put16(s, static_cast<uint32_t>(extra.size()));
    s += extra;
  }
  if (O.HasName) s += O.Name + std::string(1, '\0');
  if (!O.Comment.empty()) s += O.Comment + std::string(1, '\0');
  // FHCRC is the low 16 bits of the CRC-32 over every header byte before it.
  if (O.HeaderCrc) Put16(s, crc32(0, reinterpret_cast<const Bytef*>(s.data()), s.size()) & 0xFFFF);
  s += data;
  // Any nonzero CrcXor spoils the trailer CRC; ISIZE keeps only the low 32 bits of the plain
  // length.
  Put32(s, static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(Plain.data()), Plain.size())) ^
               O.CrcXor);
  Put32(s, static_cast<uint32_t>(Plain.size()));
  return s;
}

void WriteGzFile(const std::string& Path, const std::string& Plain, const TGzFixtureOptions& Options) {
  WriteFileBytes(Path, GzBytes(Plain, Options));
}
