#include "restore/copy/GUnZipThread.h"

#include "common/fs/WinError.h"
#include "restore/copy/DecryptingStream.h"
#include "restore/copy/GzHeader.h"

#include <algorithm>

TGUnZipThread::TGUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                             TEncryption* AEncryption, uint32_t ABufSize)
    : TCopyThread(ASourceName, ADestName, ABufSize) {
  AttachEncryption(AEncryption);
  FErrFlag = ceOpGunzip;
}

TGUnZipThread::~TGUnZipThread() { JoinThread(); }

uint32_t TGUnZipThread::CheckTrailer(int64_t MemberSize, int64_t USize, bool UsizeFromHeader) {
  uint8_t t[8];
  try {
    sSource->ReadBuffer(t, 8);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  const uint32_t crc = t[0] | t[1] << 8 | t[2] << 16 | static_cast<uint32_t>(t[3]) << 24;
  const uint32_t isize = t[4] | t[5] << 8 | t[6] << 16 | static_cast<uint32_t>(t[7]) << 24;
  // ISIZE is the size modulo 2^32; only a size from subfield 1 is compared
  // whole, so members of 4 GiB and more restore.
  if (crc != FCrc || isize != static_cast<uint32_t>(MemberSize) || (UsizeFromHeader && MemberSize != USize))
    return ceCorruptFile;
  return 0;
}

uint32_t TGUnZipThread::AnotherMember(bool& More) {
  More = false;
  const int64_t size = SourceFileData.FileSize;
  uint8_t* buf = Buffer();
  try {
    int64_t pos = sSource->Position();
    bool first = true;
    while (pos < size) {
      const int64_t got = sSource->Read(buf, std::min<int64_t>(FBufSize, size - pos));
      if (got <= 0) break;  // the file shrank: what was there is checked
      if (first && got >= 2 && buf[0] == 0x1F && buf[1] == 0x8B) {
        sSource->SetPosition(pos);
        More = true;
        return 0;
      }
      first = false;
      if (std::any_of(buf, buf + got, [](uint8_t b) { return b != 0; })) {
        FSysErrMsg = "data after the last gzip member";
        return ceCorruptFile;
      }
      pos += got;
    }
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  return 0;
}

uint32_t TGUnZipThread::InflateMembers(int64_t USize, bool UsizeFromHeader) {
  DoProgress(acUnCompress, false, -USize);
  for (;;) {
    const int64_t start = UTotal;
    FCrc = 0;
    const int64_t pos = sSource->Position();
    uint32_t r = WithWriteBehind(USize, [&](TStream* Dest) {
      return InflateBlocks(*sSource, Dest, true, SourceFileData.FileSize - pos - 8);
    });
    if (!r) r = CheckTrailer(UTotal - start, USize, UsizeFromHeader);
    bool more = false;
    if (!r) r = AnotherMember(more);
    if (r || !more) return r;
    std::string name;
    uint32_t unixTime;
    int64_t cSize;
    int32_t encMode;
    // A later member's name and time mean nothing; only its data count.
    if (ReadGzHeader(*sSource, name, unixTime, cSize, USize, encMode, &UsizeFromHeader) != 0) {
      RecordSysError(ERROR_HANDLE_EOF);
      return ceReadFile;
    }
    if (encMode >= 0) {
      FSysErrMsg = "encrypted member in a gzip file";
      return ceCorruptFile;
    }
  }
}

uint32_t TGUnZipThread::DecryptMember(int64_t USize, bool UsizeFromHeader) {
  // The encrypted stream fills the file up to the gzip trailer.
  const int64_t length = SourceFileData.FileSize - sSource->Position() - 8 - FCrypting->GetHeaderSize() -
                         FCrypting->GetTrailerSize();
  if (length < 0) {
    FSysErrMsg = "encrypted data too short";
    return ceCorruptFile;
  }
  if (!FCrypting->ReadHeader(*sSource)) return ceDecryption;
  DoProgress(acUnCompress, false, -USize);
  TDecryptingStream<TEncryption> data(*sSource, *FCrypting, length);
  const uint32_t r = WithWriteBehind(USize, [&](TStream* Dest) { return InflateBlocks(data, Dest, true, length); });
  // Stopped, or the destination failed: the data are not to blame.
  if (r && r != ceReadFile) return r;
  // The authentication code covers every byte, also those after the end of
  // the deflate data. Checked after broken deflate data too: a mismatch
  // then tells damage from a writer's fault.
  try {
    if (!data.Drain(Buffer(), FBufSize)) {
      RecordSysError(ERROR_HANDLE_EOF);
      return ceReadFile;
    }
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  if (!FCrypting->ReadTrailer(*sSource)) {
    FSysErrMsg = "authentication code mismatch";
    return ceCorruptFile;
  }
  // The gzip trailer of an encrypted file is not compared: what stands there
  // is not defined for every writer, and the code above covers the data.
  if (r) return r;
  if (UsizeFromHeader && UTotal != USize) {
    FSysErrMsg = "size mismatch";
    return ceCorruptFile;
  }
  return 0;
}

uint32_t TGUnZipThread::DecryptAndInflate(int32_t EncMode, int64_t USize, bool UsizeFromHeader) {
  DoProgress(acDecrypt, false, -SourceFileData.FileSize);
  // The file's mode applies to this file only.
  const int savedMode = FCrypting->KeyMode();
  FCrypting->SetKeyMode(EncMode);
  const uint32_t r = DecryptMember(USize, UsizeFromHeader);
  FCrypting->SetKeyMode(savedMode);
  return r;
}

uint32_t TGUnZipThread::Gunzip() {
  uint32_t r = OpenSourceFile();
  if (r) return r;
  std::string name;
  uint32_t unixTime = 0;
  int64_t cSize = 0, uSize = 0;
  int32_t encMode = -1;
  bool usizeFromHeader = false;
  if (const int h = ReadGzHeader(*sSource, name, unixTime, cSize, uSize, encMode, &usizeFromHeader))
    return static_cast<uint32_t>(h);
  if (encMode >= 0 && !FCrypting) return ceDecryption;
  if ((r = CreateDestination())) return r;
  r = encMode >= 0 ? DecryptAndInflate(encMode, uSize, usizeFromHeader) : InflateMembers(uSize, usizeFromHeader);
  if (r) return r;
  TFileTimestamps ts = SourceFileData.TimeStamps;
  if (unixTime != 0) ts.LastWriteTime = UnixTimeToFileTime(unixTime);
  return FinishDestination(false, false, FCopyAcl, SourceFileData.FileAttr, ts);
}

void TGUnZipThread::Execute() { FinishThread(Guarded([this] { return Gunzip(); })); }
