#pragma once
// Base of the copy workers: one worker restores one file on its own thread.
//
// Nothing is lost: the destination is written into a temporary file with a
// unique name in the destination directory ("." + name + ".avtmp-XXXXXX"),
// and only when the whole file was written and checked does
// FinishDestination give it its time and attributes and rename it over the
// target. On failure or cancel the temporary file is removed and an
// existing target stays as it was.
//
// Life: create (suspended) -> set options and OnProgress -> Start ->
// WaitFor / Poll until Done -> read ErrorCode -> delete.
//
// CopyThread.cpp holds the life cycle, the open steps and the block copy,
// Inflate.cpp the inflating steps, CommitDestination.cpp the finishing and
// commit (or removal) of the destination.
#include "common/crypto/AesLib.h"
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "restore/copy/CompareStream.h"
#include "restore/copy/CopyErrors.h"
#include "restore/copy/Inflate.h"
#include "restore/copy/WorkerThread.h"
#include "restore/copy/WriteFileStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// What a worker keeps about its source file.
struct TFileData {
  std::string FileName;  // name part
  std::string FullPath;
  int64_t FileSize = 0;
  uint32_t FileAttr = 0;
  TFileTimestamps TimeStamps;
  uint32_t Mode = 0;  // st_mode; 0 when the data do not come from a file
};

// Reads the process's umask again (a run calls it when it starts); new files
// without a source file get 0666 less this mask.
void RefreshRestoreUmask();
mode_t RestoreUmask();

// Buffer size the restore program uses.
inline constexpr uint32_t DefaultRestoreBufSize = 524288;

class TCopyThread : public TWorkerThread {
public:
  TCopyThread(const std::string& ASourceName, const std::string& ADestName,
              uint32_t ABufSize = DefaultRestoreBufSize);
  ~TCopyThread() override;

  void SetCopyCreationTime(bool V) { FCopyCrTm = V; }
  void SetCopyPermissions(bool V) { FCopyAcl = V; }
  void SetOverwrite(bool V) { FOverwrite = V; }
  void SetResetArchiveBit(bool V) { FResetArchive = V; }
  // Directory for temporary files of decrypted data: the one set (before
  // Start) if it exists, with a trailing delimiter, else the private
  // temporary folder. Found on first use: most files never need it.
  const std::string& TempDir() const;
  void SetTempDir(const std::string& Dir) { FTmpDirWanted = Dir; }
  // Checking instead of restoring: the source is read and decoded to its
  // end with every check a restore makes, but no destination is made and
  // nothing is committed or set. With Compare the decoded data are compared
  // with that file (a restored file against its backup): a difference ends
  // as 0x11E, another size as 0x115, an unreadable file as 0x302.
  void SetCheckOnly(std::string Compare = {}) {
    FCheckOnly = true;
    FCompareWith = std::move(Compare);
  }
  // Also hands the callback to an attached key object.
  void SetOnProgress(TFileProgressEvent Value) override;

  TInflateEngine InflateEngine() const { return FInflateEngine; }
  // Falls back to zlib when ISA-L is not available.
  void SetInflateEngine(TInflateEngine V) { FInflateEngine = IsalAvailable() ? V : TInflateEngine::Zlib; }

  // Read after Done.
  uint32_t ErrorCode() const { return FError; }
  uint32_t ErrorType() const { return FErrFlag; }
  const std::string& SysErrorMsg() const { return FSysErrMsg; }
  int64_t Total() const { return UTotal; }

  // Asks the worker to stop after its current block.
  virtual void CancelThread() { FUserBreak.store(true, std::memory_order_relaxed); }
  bool UserBreak() const { return FUserBreak.load(std::memory_order_relaxed); }

protected:
  // Plain copy.
  void Execute() override;

  // Ends the work: waits while paused, makes FSysErrMsg from FSysError,
  // FError = R | FErrFlag for R != 0, removes an unfinished temporary
  // destination, sets Done.
  virtual void FinishThread(uint32_t R);
  // Worker-side progress report (coalesced for the owner).
  virtual void DoProgress(TFileAction Action, bool SpeedLimit, int64_t Count);

  // 0 for C == 0; otherwise stores C in FSysError (with the Win32 facility
  // 0x0007xxxx unless it carries facility bits or is an errno-only code)
  // and returns false.
  bool RecordSysError(int C);
  // The exception's text into FSysErrMsg.
  void RecordException(const std::exception& E) { FSysErrMsg = E.what(); }

  // Open step pieces: FillSourceData (0x10E), OpenSource (0x102),
  // CreateDestination (0x101: empty name, existing target without
  // Overwrite, temporary file not creatable). OpenSourceFile gives the
  // result of FillSourceData, an empty DestName (0x101) and OpenSource in
  // that order, but describes the open file instead of looking the name up
  // twice. OpenStreams runs OpenSourceFile and CreateDestination.
  uint32_t FillSourceData();
  // SourceFileData from the source's attribute data.
  void SetSourceData(const TFileAttributeData& d);
  uint32_t OpenSource();
  uint32_t OpenSourceFile();
  uint32_t CreateDestination();
  uint32_t OpenStreams();

  // Copies exactly L bytes from Source to Dest (or only reads them without
  // Dest), updating FCrc and UTotal: 0x104, 0x105, 0x107, 0x80.
  uint32_t CopyBlocks(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L);
  // Inflates raw deflate data read from at most L bytes of Source into Dest
  // (or nowhere), updating FCrc and UTotal; Source is left directly after
  // the deflate data. Corrupt or truncated data 0x104; 0x105, 0x107, 0x80.
  uint32_t InflateBlocks(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L);
  // Sets permissions (Acl), time and attributes on the temporary
  // destination (0x213, 0x20F, 0x206 warnings), commits it under DestName
  // (0x123 when that fails; the target is then untouched) and closes the
  // streams.
  uint32_t FinishDestination(bool DocSummary, bool AltStreams, bool Acl, uint32_t A,
                             const TFileTimestamps& T);
  // Runs Work on the temporary destination; for Size bytes and more through
  // a write-behind stream, so that decoding and writing overlap. A write
  // failure the stream reports late becomes Work's result if it had none.
  uint32_t WithWriteBehind(int64_t Size, const std::function<uint32_t(TStream*)>& Work);
  // Closes the streams and removes the temporary destination, if any.
  void DiscardDestination();
  // Where decoded data go: the temporary destination, the comparing sink
  // of a check, or nowhere (nullptr).
  TStream* DestStream() const {
    return sDest ? static_cast<TStream*>(sDest.get()) : static_cast<TStream*>(FCompare.get());
  }
  // Maps a failed write: 112 (disk full) 0x107, others 0x105.
  uint32_t WriteErrorCode(int WinCode) const;
  // Writes Len bytes of Data to Dest: 0, 0x107 for a short write, or the
  // mapped error of a failed one.
  uint32_t WriteBlock(TStream& Dest, const uint8_t* Data, int64_t Len);

  // Attaches a key object (not owned): it waits on the worker's pause gate
  // and reports through the worker; detached again by the destructor.
  void AttachEncryption(TEncryption* AEncryption);

  // The block buffer, allocated on first use: a copy the kernel does
  // needs none.
  uint8_t* Buffer() {
    if (!FBuffer) FBuffer.reset(new uint8_t[FBufSize]);
    return FBuffer.get();
  }

  // Runs Work; an unexpected exception becomes 0x104 with its message.
  uint32_t Guarded(const std::function<uint32_t()>& Work);

  // Whether the worker should stop (cancel query for the key object).
  TStatusEvent CancelQuery() const {
    return [this] { return FUserBreak.load(std::memory_order_relaxed); };
  }

  bool FCheckTime = true;
  uint32_t FSysError = 0;
  bool FEnableSpLimit = false;
  uint32_t FError = 0;
  uint32_t FErrFlag = ceOpCopy;
  std::string FSysErrMsg;
  std::string SourceName, DestName;
  // The names for the file calls: native paths need no extended form, so
  // these are the names themselves (no copies per file).
  const std::string& SourceNameXL = SourceName;
  const std::string& DestNameXL = DestName;
  std::string FTmpDirWanted;
  mutable std::string fTmpDir;
  mutable std::once_flag FTmpDirOnce;
  TFileData SourceFileData;
  std::unique_ptr<uint8_t[]> FBuffer;
  std::unique_ptr<TStream> sSource;
  std::unique_ptr<TWriteFileStream> sDest;  // the temporary destination
  uint32_t FWriteMode = wmSequentialScan;
  uint32_t FBufSize;
  std::atomic<bool> FUserBreak{false};
  bool FCopyTimeStamp = true;
  bool FCopyAttr = true;
  bool FResetArchive = false;
  bool FCopyCrTm = false;
  bool FCopyStorage = false;
  bool FCopyAltStreams = false;
  bool FCopyAcl = false;
  bool FOverwrite = false;
  uint32_t FCrc = 0;
  // CopyBlocks updates FCrc; the plain copy turns it off (nothing checks
  // it there), which lets the kernel copy the blocks.
  bool FComputeCrc = true;
  int64_t UTotal = 0;
  // A worker that gave the open temporary file its final mode itself:
  // FinishDestination leaves the mode alone.
  bool FModeOnFile = false;
  // Most bytes InflateBlocks may produce (-1: no limit).
  int64_t FOutputLimit = -1;
  TEncryption* FCrypting = nullptr;  // not owned

private:
  uint32_t InflateZlib(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L);
  uint32_t InflateIsal(TStream& Source, TStream* Dest, bool SpeedLimit, int64_t L);
  uint32_t ReadInput(TStream& Source, int64_t& Remaining, int64_t& Got);
  uint32_t WriteOutput(TStream* Dest, bool SpeedLimit, size_t Produced);
  uint32_t GiveBack(TStream& Source, int64_t Count);
  // Renames the open temporary destination to DestName and closes it; an
  // existing target is replaced (with Overwrite) only once the new data are
  // on the device. 0, a write error (failed sync or close: 0x105, 0x107) or
  // 0x123; on failure the target is as it was.
  uint32_t CommitDestination();
  // Links the unnamed destination under a new temporary name, into
  // FTempDestName; 0 or a Windows error code.
  int LinkTemporary();
  // Time and attributes of the destination after the commit, by name
  // (a worker that made no temporary file).
  uint32_t StampByName(bool AltStreams, uint32_t A, const TFileTimestamps& T);
  // Copies N bytes file to file in the kernel: -1 when not possible here,
  // else 0 or a Windows error code, with the bytes copied in Got.
  int CopyRange(TStream& Source, TStream* Dest, int64_t N, int64_t& Got);
  bool FKernelCopy = true;
  TInflateEngine FInflateEngine = DefaultInflateEngine();
  std::unique_ptr<uint8_t[]> FInBuffer;  // compressed input of InflateBlocks
  std::string FTempDestName;             // name of sDest while it is not committed
  bool FCheckOnly = false;
  std::string FCompareWith;
  std::unique_ptr<TCompareStream> FCompare;
  // The end of a check: 0 or the comparison's code.
  uint32_t FinishCheck();
};
