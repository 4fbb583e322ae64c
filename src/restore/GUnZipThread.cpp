/*
 * Runs as a copy worker. Gunzip opens the source, reads the gzip header and creates the
 * destination, then either inflates the member directly or decrypts its data into memory or a
 * temporary file and inflates from there. Either branch must succeed before FinishDestination sets
 * attributes and timestamps, taking the header's Unix time as last-write time when it is nonzero.
 */
#include "restore/GUnZipThread.h"

#include "restore/GzHeader.h"

TGUnZipThread::TGUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                             TEncryption* AEncryption, uint32_t ABufSize)
    : TCopyThread(ASourceName, ADestName, ABufSize) {
  AttachEncryption(AEncryption);
  FErrFlag = ceOpGunzip;
}

TGUnZipThread::~TGUnZipThread() { JoinThread(); }

uint32_t TGUnZipThread::InflatePlain(int64_t USize, bool UsizeFromHeader) {
  DoProgress(acUnCompress, false, -USize);
  const int64_t pos = sSource->Position();
  // The limit stops the inflate 8 bytes before the end of the file, where the trailer holds CRC
  // and ISIZE as little-endian 32-bit values.
  uint32_t r = InflateBlocks(*sSource, sDest.get(), true, SourceFileData.FileSize - pos - 8);
  if (r) return r;
  uint8_t t[8];
  try {
    sSource->ReadBuffer(t, 8);
  } catch (const Exception& e) {
    RecordException(e);
    return ceReadFile;
  }
  // For example, a member of 2^32 + 1 bytes carries ISIZE 1, which equals the truncated UTotal;
  // only a size read from the header subfield is checked in full.
  const uint32_t crc = t[0] | t[1] << 8 | t[2] << 16 | static_cast<uint32_t>(t[3]) << 24;
  const uint32_t isize = t[4] | t[5] << 8 | t[6] << 16 | static_cast<uint32_t>(t[7]) << 24;
  // ISIZE is the size modulo 2^32; only a size from subfield 1 is compared
  // whole, so members of 4 GiB and more restore.
  if (crc != FCrc || isize != static_cast<uint32_t>(UTotal) || (UsizeFromHeader && UTotal != USize))
    return ceCorruptFile;
  return 0;
}

uint32_t TGUnZipThread::DecryptAndInflate(int32_t EncMode, int64_t USize, bool UsizeFromHeader) {
  DoProgress(acDecrypt, false, -SourceFileData.FileSize);
  std::unique_ptr<TStream> store;
  TWriteFileStream* tempStore = nullptr;
  // Above GzeMemoryLimit (1 MiB of source) the decrypted data go to disk; up to it, they stay in
  // memory.
  if (SourceFileData.FileSize > GzeMemoryLimit) {
    // Decrypted data on disk: a private file whose name is gone at once, so
    // nothing stays behind whatever happens to the worker.
    if (TempDir().empty()) return ceCreateFile;
    try {
      tempStore = TWriteFileStream::CreateUnique(TempDir() + "encrypt.tmp-XXXXXX", 0, true);
    } catch (const EWriteFileStreamError& e) {
      RecordException(e);
      return ceCreateFile;
    }
    store.reset(tempStore);
    FUsedTempFile = true;
  } else {
    store = std::make_unique<TMemoryStream>();
  }
  // The key mode is switched to the header's mode for this file only and restored right after,
  // whatever the result.
  const int savedMode = FCrypting->KeyMode();
  FCrypting->SetKeyMode(EncMode);
  // The last 8 bytes of the file are left out of the encrypted length.
  const int64_t length = SourceFileData.FileSize - sSource->Position() - 8;
  const TOpResult res = FCrypting->DecryptStreamEx(*sSource, store.get(), length, true, CancelQuery());
  FCrypting->SetKeyMode(savedMode);
  if (res == orUserBreak) return ceUserBreak;
  if (res != orOk) {
    // A write failure of the temporary file is reported as that system error rather than as a
    // decryption failure.
    if (tempStore && tempStore->LastWriteError()) {
      RecordSysError(tempStore->LastWriteError());
      return WriteErrorCode(tempStore->LastWriteError());
    }
    return ceDecryption;
  }
  // Progress counts of the inflation are decompressed bytes.
  DoProgress(acUnCompress, false, -USize);
  const int64_t storeSize = store->Size();
  store->SetPosition(0);
  const uint32_t r = InflateBlocks(*store, sDest.get(), true, storeSize);
  if (r) return r;
  if (UsizeFromHeader && UTotal != USize) return ceCorruptFile;
  return 0;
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
  // An encrypted member without a key object fails before any destination is created.
  if (encMode >= 0 && !FCrypting) return ceDecryption;
  if ((r = CreateDestination())) return r;
  r = encMode >= 0 ? DecryptAndInflate(encMode, uSize, usizeFromHeader) : InflatePlain(uSize, usizeFromHeader);
  if (r) return r;
  TFileTimestamps ts = SourceFileData.TimeStamps;
  if (unixTime != 0) ts.LastWriteTime = UnixTimeToFileTime(unixTime);
  return FinishDestination(false, false, FCopyAcl, SourceFileData.FileAttr, ts);
}

void TGUnZipThread::Execute() { FinishThread(Guarded([this] { return Gunzip(); })); }
