/*
 * Restores one file on the worker thread: a plain copy when no key object is attached, otherwise a
 * decryption of the encrypted container. DecryptFile opens the streams, reads the container header
 * and decrypts the rest of the source into DestStream(), applying the header's key mode for this
 * file only. FinishDestination then gets the time and attributes, from the header where it gives
 * them.
 */
#include "restore/copy/DecryptThread.h"

#include "common/crypto/EncFileHeader.h"

TDecryptThread::TDecryptThread(const std::string& ASourceName, const std::string& ADestName,
                               TEncryption* AEncryption, uint32_t ABufSize)
    : TCopyThread(ASourceName, ADestName, ABufSize) {
  if (AEncryption) {
    AttachEncryption(AEncryption);
    FErrFlag = ceOpDecrypt;
  }
}

TDecryptThread::~TDecryptThread() { JoinThread(); }

uint32_t TDecryptThread::DecryptFile() {
  uint32_t r = OpenStreams();
  if (r) return r;
  DoProgress(acDecrypt, false, -SourceFileData.FileSize);
  TEncFileHeader header;
  try {
    if (!header.Read(*sSource)) return ceHeaderUnreadable;
  } catch (const Exception& e) {
    RecordException(e);
    return ceHeaderUnreadable;
  }
  // The header's mode applies to this file only; the key object keeps its
  // own for the next one.
  const int savedMode = FCrypting->KeyMode();
  if (header.Mode != 0) FCrypting->SetKeyMode(header.Mode);
  // The encrypted data run from the end of the header to the end of the file. For example, a
  // 1000-byte file with a 64-byte header gives 936 bytes to decrypt.
  const int64_t length = SourceFileData.FileSize - header.HeaderSize;
  const TOpResult res = FCrypting->DecryptStreamEx(*sSource, DestStream(), length, true, CancelQuery());
  FCrypting->SetKeyMode(savedMode);
  if (res == orUserBreak) return ceUserBreak;
  if (res != orOk) {
    // A full disk is no reason to doubt the password.
    if (const int w = sDest ? sDest->LastWriteError() : 0) {
      RecordSysError(w);
      return WriteErrorCode(w);
    }
    return res == orDamaged ? ceCorruptFile : ceDecryption;
  }
  TFileTimestamps ts = SourceFileData.TimeStamps;
  // A header time of zero keeps the source file's own last-write time.
  if (header.Time != 0) ts.LastWriteTime = UnixTimeToFileTime(header.Time);
  const uint32_t attr = header.Attr != ENC_ATTR_NONE ? header.Attr : SourceFileData.FileAttr;
  return FinishDestination(false, FCopyAltStreams, FCopyAcl, attr, ts);
}

void TDecryptThread::Execute() {
  // With no key object attached, the file is restored as a plain copy.
  if (!FCrypting) {
    TCopyThread::Execute();
    return;
  }
  FinishThread(Guarded([this] { return DecryptFile(); }));
}
