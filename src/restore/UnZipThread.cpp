#include "restore/UnZipThread.h"

#include "common/WinError.h"
#include "restore/AsyncWriteStream.h"
#include "restore/ZipRead.h"

#include <algorithm>

namespace {

// The data part of an AES stream, decrypted as it is read. Bytes handed
// back by a seek (read ahead past the end of deflate data) are not read
// again; Drain decrypts whatever the consumer left, so the authentication
// code always covers the whole data.
class TAesDataStream : public TStream {
public:
  TAesDataStream(TStream& Source, TEncryption& Crypt, int64_t Length)
      : FSource(Source), FCrypt(Crypt), FRemaining(Length) {}

  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t n = std::min(Count, FRemaining);
    if (n <= 0) return 0;
    const int64_t got = FSource.Read(Buffer, n);
    if (got > 0) {
      FCrypt.DecryptBlock(Buffer, static_cast<size_t>(got));
      FRemaining -= got;
      FPos += got;
    }
    return got;
  }
  int64_t Write(const void*, int64_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t Offset, int Origin) override {
    if (Origin != soCurrent || Offset > 0 || FPos + Offset < 0) throw EStreamError("Stream seek error");
    FPos += Offset;
    return FPos;
  }
  int64_t Size() override { return FPos + FRemaining; }

  // False when the source ends early.
  bool Drain(uint8_t* Buffer, int64_t BufSize) {
    while (FRemaining > 0) {
      const int64_t got = Read(Buffer, std::min(BufSize, FRemaining));
      if (got <= 0) return false;
    }
    return true;
  }

private:
  TStream& FSource;
  TEncryption& FCrypt;
  int64_t FRemaining;
  int64_t FPos = 0;
};

}  // namespace

TUnZipThread::TUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                           TEncryption* AEncryption, uint32_t ABufSize)
    : TCopyThread(ASourceName, ADestName, ABufSize) {
  AttachEncryption(AEncryption);
  FErrFlag = ceOpGunzip;
}

TUnZipThread::~TUnZipThread() { JoinThread(); }

uint32_t TUnZipThread::DecryptEntry(TStream& Source, TStream* Dest, const TZipFileInfo& Info,
                                    bool SpeedLimit) {
  DoProgress(acDecrypt, SpeedLimit, -Info.CSize);
  // Decrypted data go straight on into the inflation: no intermediate
  // store, and nothing is committed before the code has been checked.
  const int64_t length = Info.CSize - FCrypting->GetHeaderSize() - FCrypting->GetTrailerSize();
  if (length < 0 || !FCrypting->ReadHeader(Source)) return ceDecryption;
  TAesDataStream data(Source, *FCrypting, length);
  DoProgress(acUnCompress, SpeedLimit, -Info.USize);
  uint32_t r = Info.EncMethod == cmStored ? CopyBlocks(data, Dest, SpeedLimit, length)
                                          : InflateBlocks(data, Dest, SpeedLimit, length);
  if (r) return r;
  if (!data.Drain(Buffer(), FBufSize)) {
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  return FCrypting->ReadTrailer(Source) ? 0 : ceDecryption;
}

uint32_t TUnZipThread::DecodeEntry(TStream& Source, TStream* Dest, const TZipFileInfo& Info, bool SpeedLimit) {
  FCrc = 0;
  UTotal = 0;
  FOutputLimit = Info.USize;
  if (Info.Flag & gpEncrypted) {
    if (!FCrypting) return ceDecryption;
    // Only the AES scheme is known; the old zip encryption is not.
    if (Info.Method != cmAes) return ceDecryption;
    return DecryptEntry(Source, Dest, Info, SpeedLimit);
  }
  DoProgress(acUnCompress, SpeedLimit, -Info.USize);
  uint32_t r;
  if (Info.Method == cmDeflate) {
    r = InflateBlocks(Source, Dest, SpeedLimit, Info.CSize);
  } else {
    // Stored data: both sizes must agree.
    if (Info.CSize != Info.USize) {
      FSysErrMsg = "size mismatch";
      return ceReadFile;
    }
    r = Info.CSize > 0 ? CopyBlocks(Source, Dest, SpeedLimit, Info.CSize) : 0;
  }
  if (r) return r;
  if (FCrc != Info.Crc || UTotal != Info.USize) return ceReadFile;
  return 0;
}

uint32_t TUnZipThread::DecodeToDestination(TStream& Source, const TZipFileInfo& Info, bool SpeedLimit) {
  // Below this size a second thread costs more than it saves.
  constexpr int64_t WriteBehindMin = 4 * 1024 * 1024;
  if (Info.USize < WriteBehindMin) return DecodeEntry(Source, sDest.get(), Info, SpeedLimit);
  TAsyncWriteStream behind(*sDest, FBufSize);
  uint32_t r = DecodeEntry(Source, &behind, Info, SpeedLimit);
  try {
    behind.Flush();
  } catch (const EWriteFileStreamError& e) {
    if (!r) {
      RecordException(e);
      r = WriteErrorCode(e.ErrorCode);
    }
  } catch (const Exception& e) {
    if (!r) {
      RecordException(e);
      r = ceWriteFile;
    }
  }
  return r;
}

uint32_t TUnZipThread::UnZip() {
  uint32_t r = OpenSourceFile();
  if (r) return r;
  TZipFileInfo info;
  if (!TZipRead::ReadLocalHeader(*sSource, nullptr, info)) return ceIllegalHeader;
  if ((info.Flag & gpEncrypted) && !FCrypting) return ceDecryption;
  if ((r = CreateDestination())) return r;
  const int savedMode = FCrypting ? FCrypting->KeyMode() : 0;
  if (FCrypting && (info.Flag & gpEncrypted)) FCrypting->SetKeyMode(info.KeyMode);
  r = DecodeToDestination(*sSource, info, true);
  if (FCrypting) FCrypting->SetKeyMode(savedMode);
  if (r) return r;
  // The archive's own time and attributes, not the entry's.
  return FinishDestination(false, false, FCopyAcl, SourceFileData.FileAttr, SourceFileData.TimeStamps);
}

void TUnZipThread::Execute() { FinishThread(Guarded([this] { return UnZip(); })); }
