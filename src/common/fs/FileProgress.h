#pragma once
// Progress and status callbacks shared by the key object, the copy workers
// and the zip reader. A negative count announces the size of the phase that
// starts now; a non-negative count is the number of bytes done in it.
#include <cstdint>
#include <functional>

enum TFileAction {
  acNone, acCopy, acCompress, acUnCompress, acEncrypt, acDecrypt, acVerify, acZipVerify,
  acAddVerify, acFtpWrite, acFtpRead, acScan, acZipCopy, acSegmentCopy, acPrepare
};

// (action, count, speed limit passed through from the caller)
using TFileProgressEvent = std::function<void(TFileAction, int64_t, bool)>;
// Returns true to ask for a stop.
using TStatusEvent = std::function<bool()>;
