/*
 * Decodes one zip entry from a stream positioned at its data. DecodeEntry resets the CRC, the size
 * total and the output limit, then picks AES decryption, the traditional decryption or plain
 * decoding from the header flag and method. Both decryption paths wrap the source in a
 * TDecryptingStream, so decrypted bytes feed straight into CopyBlocks or InflateBlocks. UnZip runs
 * the whole path for a one-file archive: it opens the source, reads the local header, creates the
 * destination, decodes with the entry's key mode set for the duration, and finishes with the
 * archive's own attributes and times.
 */
#include "restore/zip/UnZipThread.h"

#include "common/fs/WinError.h"
#include "restore/copy/DecryptingStream.h"
#include "common/crypto/ZipCrypto.h"
#include "restore/zip/ZipRead.h"

#include <algorithm>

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
  TDecryptingStream<TEncryption> data(Source, *FCrypting, length);
  DoProgress(acUnCompress, SpeedLimit, -Info.USize);
  // Here Method is cmAes, so the compression method comes from EncMethod, which is read from the
  // AES extra field.
  uint32_t r = Info.EncMethod == cmStored ? CopyBlocks(data, Dest, SpeedLimit, length)
                                          : InflateBlocks(data, Dest, SpeedLimit, length);
  if (r) return r;
  // The decoder may stop before the payload's end; draining the rest puts Source at the trailer
  // that ReadTrailer expects.
  if (!data.Drain(Buffer(), FBufSize)) {
    RecordSysError(ERROR_HANDLE_EOF);
    return ceReadFile;
  }
  // The password passed its check: a failing code means damaged data.
  return FCrypting->ReadTrailer(Source) ? 0 : ceCorruptFile;
}

uint32_t TUnZipThread::DecryptTraditional(TStream& Source, TStream* Dest, const TZipFileInfo& Info,
                                          bool SpeedLimit) {
  // The 12-byte header lies inside CSize, so length is what remains for the encrypted data.
  const int64_t length = Info.CSize - ZipCryptoHeaderSize;
  uint8_t header[ZipCryptoHeaderSize];
  TZipCrypto crypt(FCrypting->Password());
  try {
    if (length < 0) return ceDecryption;
    Source.ReadBuffer(header, sizeof header);
  } catch (const EStreamError& e) {
    RecordException(e);
    return ceReadFile;
  }
  // With the sizes behind the data the CRC was not known when the header
  // was written: the time stands in for it.
  const uint8_t check = (Info.Flag & gpDataDescriptor) ? static_cast<uint8_t>(Info.TimeStamp >> 8)
                                                       : static_cast<uint8_t>(Info.Crc >> 24);
  if (!crypt.DecryptHeader(header, check)) return ceDecryption;
  TDecryptingStream<TZipCrypto> data(Source, crypt, length);
  // After decryption, the data are checked like plain entries: by CRC and size over length bytes.
  return DecodePlain(data, Dest, Info, length, SpeedLimit);
}

uint32_t TUnZipThread::DecodePlain(TStream& Source, TStream* Dest, const TZipFileInfo& Info, int64_t CSize,
                                   bool SpeedLimit) {
  DoProgress(acUnCompress, SpeedLimit, -Info.USize);
  uint32_t r;
  if (Info.Method == cmDeflate) {
    r = InflateBlocks(Source, Dest, SpeedLimit, CSize);
  } else {
    // Stored data: both sizes must agree.
    if (CSize != Info.USize) {
      FSysErrMsg = "size mismatch";
      return ceReadFile;
    }
    // An empty stored entry copies nothing and is checked only by the CRC and size test below.
    r = CSize > 0 ? CopyBlocks(Source, Dest, SpeedLimit, CSize) : 0;
  }
  if (r) return r;
  // FCrc and UTotal were zeroed in DecodeEntry and accumulated by the block routines; both must
  // match the header's values.
  if (FCrc != Info.Crc || UTotal != Info.USize) return ceReadFile;
  return 0;
}

uint32_t TUnZipThread::DecodeEntry(TStream& Source, TStream* Dest, const TZipFileInfo& Info, bool SpeedLimit) {
  // These resets must come before every decode, because the block routines add to these fields.
  FCrc = 0;
  UTotal = 0;
  FOutputLimit = Info.USize;
  if (Info.Flag & gpEncrypted) {
    // An encrypted entry without a password fails as not decryptable rather than being decoded as
    // plain data.
    if (!FCrypting) return ceDecryption;
    if (Info.Method != cmAes) return DecryptTraditional(Source, Dest, Info, SpeedLimit);
    return DecryptEntry(Source, Dest, Info, SpeedLimit);
  }
  return DecodePlain(Source, Dest, Info, Info.CSize, SpeedLimit);
}

uint32_t TUnZipThread::DecodeToDestination(TStream& Source, const TZipFileInfo& Info, bool SpeedLimit) {
  return WithWriteBehind(Info.USize, [&](TStream* Dest) { return DecodeEntry(Source, Dest, Info, SpeedLimit); });
}

uint32_t TUnZipThread::UnZip() {
  uint32_t r = OpenSourceFile();
  if (r) return r;
  TZipFileInfo info;
  if (!TZipRead::ReadLocalHeader(*sSource, nullptr, info)) return ceIllegalHeader;
  // This is checked before CreateDestination, so a missing password leaves no destination behind.
  if ((info.Flag & gpEncrypted) && !FCrypting) return ceDecryption;
  if ((r = CreateDestination())) return r;
  // The encryption object outlives this entry, so its previous key mode is put back after the
  // decode, whether or not the decode succeeded.
  const int savedMode = FCrypting ? FCrypting->KeyMode() : 0;
  if (FCrypting && (info.Flag & gpEncrypted)) FCrypting->SetKeyMode(info.KeyMode);
  r = DecodeToDestination(*sSource, info, true);
  if (FCrypting) FCrypting->SetKeyMode(savedMode);
  if (r) return r;
  // The archive's own time and attributes, not the entry's.
  return FinishDestination(false, false, FCopyAcl, SourceFileData.FileAttr, SourceFileData.TimeStamps);
}

void TUnZipThread::Execute() { FinishThread(Guarded([this] { return UnZip(); })); }
