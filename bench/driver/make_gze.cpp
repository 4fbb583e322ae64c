// Makes the encrypted gzip file bench/compare-peers restores: the deflate
// data of a .gz encrypted in key mode 3, the trailer kept.
//   make_gze SOURCE.gz PASSWORD DEST.gze
#include "common/crypto/AesLib.h"
#include "common/fs/ExtFileStream.h"
#include "restore/copy/GzHeader.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_gze SOURCE.gz PASSWORD DEST.gze\n");
    return 2;
  }
  try {
    TExtFileStream in(argv[1], fmOpenRead);
    std::string name;
    uint32_t mtime = 0;
    int64_t csize = 0, usize = 0;
    int32_t mode = -1;
    if (ReadGzHeader(in, name, mtime, csize, usize, mode) != 0 || mode >= 0) {
      std::fprintf(stderr, "%s: not a plain gzip file\n", argv[1]);
      return 1;
    }
    TExtFileStream out(argv[3], fmCreate);
    // FEXTRA and the encrypted-data flag; subfield "VX" holds the key mode.
    const uint8_t header[] = {0x1F, 0x8B, 8,   0x24, static_cast<uint8_t>(mtime), static_cast<uint8_t>(mtime >> 8),
                              static_cast<uint8_t>(mtime >> 16), static_cast<uint8_t>(mtime >> 24), 0, 3,
                              6,    0,    'V', 'X',  2, 0, 3, 0};
    out.WriteBuffer(header, sizeof header);
    TEncryption crypt(argv[2], 3, 524288);
    if (!crypt.WriteHeader(out)) return 1;
    const int64_t length = in.Size() - in.Position() - 8;
    std::vector<uint8_t> buf(1 << 20);
    for (int64_t left = length; left > 0;) {
      const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buf.size()));
      in.ReadBuffer(buf.data(), n);
      crypt.EncryptBlock(buf.data(), static_cast<size_t>(n));
      out.WriteBuffer(buf.data(), n);
      left -= n;
    }
    if (!crypt.WriteTrailer(out)) return 1;
    in.ReadBuffer(buf.data(), 8);
    out.WriteBuffer(buf.data(), 8);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
