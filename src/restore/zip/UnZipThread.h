#pragma once
// Restores the single entry of a one-file zip archive, and decodes zip
// entries for the zip reader's workers.
#include "restore/copy/CopyThread.h"
#include "restore/zip/ZipTypes.h"

class TUnZipThread : public TCopyThread {
public:
  // AEncryption is not owned; while attached it gets the worker's pause
  // gate and reports progress through the worker.
  TUnZipThread(const std::string& ASourceName, const std::string& ADestName, TEncryption* AEncryption,
               uint32_t ABufSize = DefaultRestoreBufSize);
  ~TUnZipThread() override;

protected:
  // The one-file archive: its entry restored with the archive's own time
  // and attributes.
  void Execute() override;

  // Decodes the entry's data, which start at Source's position, into Dest
  // (or only checks them without Dest). Stored and deflated data are
  // checked by CRC and size; AES data by their authentication code, before
  // the caller commits anything; data under the traditional encryption by
  // CRC and size after decryption. 0x104 corrupt or short, 0x10B not
  // decryptable, 0x80 cancelled, 0x105 / 0x107 write failures.
  uint32_t DecodeEntry(TStream& Source, TStream* Dest, const TZipFileInfo& Info, bool SpeedLimit);

  // DecodeEntry into the temporary destination; large entries are written
  // behind the decoding on a second thread.
  uint32_t DecodeToDestination(TStream& Source, const TZipFileInfo& Info, bool SpeedLimit);

private:
  uint32_t UnZip();
  uint32_t DecryptEntry(TStream& Source, TStream* Dest, const TZipFileInfo& Info, bool SpeedLimit);
  // The traditional zip encryption; the data checked by CRC and size.
  uint32_t DecryptTraditional(TStream& Source, TStream* Dest, const TZipFileInfo& Info, bool SpeedLimit);
  // Stored or deflated data of CSize bytes, checked by CRC and size.
  uint32_t DecodePlain(TStream& Source, TStream* Dest, const TZipFileInfo& Info, int64_t CSize, bool SpeedLimit);
};
