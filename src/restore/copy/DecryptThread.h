#pragma once
// Restores a plain file (copy) or, with a key object, an .enc file: its
// container header gives key mode, time and attributes.
#include "restore/copy/CopyThread.h"

class TDecryptThread : public TCopyThread {
public:
  // AEncryption is not owned; while attached it gets the worker's pause
  // gate and reports progress through the worker.
  TDecryptThread(const std::string& ASourceName, const std::string& ADestName, TEncryption* AEncryption,
                 uint32_t ABufSize = DefaultRestoreBufSize);
  ~TDecryptThread() override;

protected:
  void Execute() override;

private:
  uint32_t DecryptFile();
};
