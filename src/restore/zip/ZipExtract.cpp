// Extraction and comparison of archive entries through the reader's workers.
#include "restore/RestoreTranslate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"
#include "restore/copy/CopyStreamThread.h"
#include "restore/copy/RestoreLink.h"
#include "restore/zip/ZipEntryJob.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipRead.h"
#include "restore/zip/ZipReadThread.h"

#include <algorithm>
#include <climits>

namespace {

// Waits for a worker, handling its progress, until it is done; a timeout
// request stops a cancellable worker and waits for its end.
void WaitForWorker(TWorkerThread& Worker, const TTimeOutEvent& OnTimeout, TCopyThread* Cancellable) {
  // Polls in steps of 50 so the timeout callback can be asked between waits; with no callback this
  // is a plain wait until the worker ends.
  while (!Worker.WaitFor(50)) {
    // Once the callback asks to stop, a cancellable worker is told to cancel and the wait becomes
    // unbounded, so this never returns while the worker still runs.
    if (OnTimeout && OnTimeout()) {
      if (Cancellable) Cancellable->CancelThread();
      Worker.WaitFor(INFINITE_WAIT);
      return;
    }
  }
}

// Attributes that mean something for a restored file.
constexpr uint32_t RestorableAttributes = faReadOnly | faHidden | faSysFile | faArchive;

// Raises the warning of a time (ceMsgTimestamp) or of attributes that
// could not be set on DestFilename.
[[noreturn]] void StampFailed(uint32_t Msg, int Rc, const std::string& DestFilename) {
  // Any Msg other than ceMsgTimestamp gives the attributes text; both are raised as warnings.
  if (Msg == ceMsgTimestamp)
    throw EZipError(SafeFormat(TrRestore(N_("Error setting timestamps of \"%s\"")), {DestFilename}),
                    ceSevWarning | ceMsgTimestamp, WinErrorText(Rc));
  throw EZipError(SafeFormat(TrRestore(N_("Error setting attributes of \"%s\"")), {DestFilename}),
                  ceSevWarning | ceMsgAttributes, WinErrorText(Rc));
}

// For example, read-only plus archive with ResetArchiveBit set gives read-only alone; any bit
// outside the four kept ones is dropped.
uint32_t RestoredAttributes(uint16_t Attr, bool ResetArchiveBit) {
  uint32_t attr = Attr & RestorableAttributes;
  if (ResetArchiveBit) attr &= ~faArchive;
  return attr;
}

// Time, attributes and mode of an extracted file dest (DestFilename as the
// caller named it) from its directory entry; raises a warning.
void StampExtracted(const TPkHeader& pkHeader, const std::string& dest, const std::string& DestFilename,
                    bool ResetArchiveBit) {
  // The full-precision MTime is used when the directory entry has one, else the DOS stamp; a
  // failure throws, so attributes and mode are then not set.
  int rc;
  if (pkHeader.MTime)
    rc = SetFileLastWriteTime(dest, pkHeader.MTime, false);
  else
    rc = SetFileDosTime(dest, pkHeader.TimeStamp, true);
  if (rc) StampFailed(ceMsgTimestamp, rc, DestFilename);
  // The mode is tried only when the attributes succeeded. For example, mode 04755 under umask 022
  // becomes 0755, and 0666 becomes 0644.
  rc = FileSetAttr(dest, RestoredAttributes(pkHeader.Attr, ResetArchiveBit), false);
  // Archives made on Unix carry the permission bits, taken as unzip does:
  // less the umask, and without set-id bits.
  if (!rc && pkHeader.UnixMode()) rc = SetFileMode(dest, pkHeader.UnixMode() & 01777 & ~RestoreUmask());
  if (rc) StampFailed(ceMsgAttributes, rc, DestFilename);
}

}  // namespace

// Copies Length bytes from Source's current position to Dest on a worker and blocks until it ends;
// a length of zero or less returns 0 without a worker. Only the low byte of the worker's code is
// returned, 0 meaning success.
uint32_t TZip::CopyStreamRange(TStream& Source, TStream& Dest, int64_t Length, std::string& SysErrMsg) {
  if (Length <= 0) return 0;
  SetTempDir(fZipTmpDir);
  TCopyStreamThread worker(&Source, &Dest, Length, true, static_cast<uint32_t>(FBufferSize));
  worker.SetOnProgress(FOnProgress);
  // Registered as pausable only while the copy runs, and cleared before the worker leaves scope.
  SetPausable(&worker);
  worker.Start();
  WaitForWorker(worker, nullptr, nullptr);
  SetPausable(nullptr);
  SysErrMsg = worker.SysErrorMsg();
  return worker.ErrorCode() & 0xFF;
}

// SysErrMsg may be null when the caller needs only the code.
uint32_t TZip::CopyToZip(TZip& AZip, int64_t SLength, std::string* SysErrMsg) {
  std::string msg;
  uint32_t r = CopyStreamRange(*FStream, *AZip.FStream, SLength, msg);
  if (SysErrMsg) *SysErrMsg = msg;
  return r;
}

// ZipThread is published under FThreadLock, and Cancel sets FCancelled before taking that lock. So
// either Cancel finds the worker, or this code finds the flag when it checks it below.
void TZipRead::RunZipWorker(TCopyThread& Worker, bool Small) {
  {
    std::lock_guard<std::mutex> lock(FThreadLock);
    ZipThread = &Worker;
  }
  SetPausable(&Worker);
  // Small jobs run on this thread without timeout polling; the flag is checked first so an earlier
  // Cancel still stops them.
  if (Small) {
    if (FCancelled.load()) Worker.CancelThread();
    Worker.RunHere();
  } else {
    Worker.Start();
    if (FCancelled.load()) Worker.CancelThread();
    WaitForWorker(Worker, FOnTimeout, &Worker);
  }
  SetPausable(nullptr);
  std::lock_guard<std::mutex> lock(FThreadLock);
  ZipThread = nullptr;
}

// The flag stays set until the next extract, test, stream or compare call clears it;
// PrepareEntryData also reads it between segments.
void TZipRead::Cancel() {
  FCancelled = true;
  std::lock_guard<std::mutex> lock(FThreadLock);
  if (ZipThread && !ZipThread->Done()) ZipThread->CancelThread();
}

// Sizes are compared only without a data descriptor, since the local header then need not hold
// them. Names are compared only when they are not encrypted. Of the two flag words, only the
// gpEncrypted bit must agree, found by XOR.
void TZipRead::CheckLocalHeader(const TPkHeader& pkHeader, const TZipFileInfo& Info) const {
  // The directory decides what an entry is; a local header that tells
  // another story (another name, method, encryption or size) would make
  // one entry's data restore under another's name.
  bool same = Info.Method == pkHeader.CompMethod && ((Info.Flag ^ pkHeader.GpFlag) & gpEncrypted) == 0;
  if (same && !(Info.Flag & gpDataDescriptor))
    same = Info.CSize == pkHeader.CSize && Info.USize == pkHeader.USize;
  if (same && !(pkHeader.GpFlag & gpEncryptedName)) same = Info.RawName == RawName(pkHeader);
  if (!same) throw TZipFailure{ceMsgFormat, "The local header does not match the directory entry"};
}

// Fills Info from the local header. Returns the stream placed at the entry's data: the main
// stream, the entry's segment, or, when the data cross segments, a copy held by Owned. The caller
// must keep Owned alive while it reads.
TStream& TZipRead::PrepareEntryData(const TPkHeader& pkHeader, TZipFileInfo& Info,
                                    std::unique_ptr<TStream>& Owned) {
  TEncryption* crypt = FEncryption.get();
  if (FNumSeg <= 0 || pkHeader.Segment == FCurSeg) {
    if (!ReadLocalHeader(*FStream, &pkHeader, Info, crypt)) throw TZipFailure{ceMsgRead, WinErrorText(ERROR_HANDLE_EOF)};
    CheckLocalHeader(pkHeader, Info);
    return *FStream;
  }
  OpenSegment(pkHeader.Segment);
  TStream& seg = SegStream();
  if (!ReadLocalHeader(seg, &pkHeader, Info, crypt)) throw TZipFailure{ceMsgRead, WinErrorText(ERROR_HANDLE_EOF)};
  CheckLocalHeader(pkHeader, Info);
  const int64_t pos = seg.Position();
  const int64_t size = seg.Size();
  if (Info.CSize <= size - pos) return seg;

  // The data run on into the next segments: collect them in one place.
  if (std::max(Info.CSize, Info.USize) > ZipCollectLimit) {
    try {
      Owned.reset(TWriteFileStream::CreateUnique(fZipTmpDir + "zip.tmp-XXXXXX", 0, true));
    } catch (const EWriteFileStreamError& e) {
      throw TZipFailure{ceMsgCreate, e.what()};
    }
  } else {
    Owned = std::make_unique<TMemoryStream>();
  }
  std::string msg;
  // Example: CSize 300, with 100 bytes left here and later segments of 150, copies 100, then 150,
  // then min(50, 150) = 50.
  int64_t got = size - pos;
  if (uint32_t r = CopyStreamRange(seg, *Owned, got, msg)) throw TZipFailure{r, msg};
  while (got < Info.CSize) {
    // A cancel is honoured between segments.
    if (FCancelled.load()) throw TZipFailure{ceMsgUserBreak, ""};
    NextSegment();
    TStream& next = SegStream();
    const int64_t n = std::min(Info.CSize - got, next.Size());
    if (uint32_t r = CopyStreamRange(next, *Owned, n, msg)) throw TZipFailure{r, msg};
    got += n;
  }
  Owned->SetPosition(0);
  return *Owned;
}

// Any TZipFailure or stream error becomes Code and SysMsg instead of propagating, so callers pick
// the text and severity; Code 0 means success. The collected copy is dropped and the segment
// closed on every path.
void TZipRead::RunEntryWorker(
    const TPkHeader& pkHeader,
    const std::function<std::unique_ptr<TCopyThread>(TStream& Data, const TZipFileInfo& Info)>& MakeWorker,
    uint32_t& Code, std::string& SysMsg) {
  Code = 0;
  SysMsg.clear();
  std::unique_ptr<TStream> owned;
  try {
    TZipFileInfo info;
    TStream& data = PrepareEntryData(pkHeader, info, owned);
    std::unique_ptr<TCopyThread> worker = MakeWorker(data, info);
    worker->SetTempDir(fZipTmpDir);
    // Runs on this thread when both sizes are at most SmallJobBytes.
    RunZipWorker(*worker, info.CSize <= SmallJobBytes && info.USize <= SmallJobBytes);
    Code = worker->ErrorCode() & 0xFF;
    SysMsg = worker->SysErrorMsg();
  } catch (const TZipFailure& f) {
    Code = f.Number;
    SysMsg = f.SysMsg;
  } catch (const EStreamError& e) {
    Code = ceMsgRead;
    SysMsg = e.what();
  }
  owned.reset();
  CloseSegment();
}

// Clearing FCancelled keeps a cancel of an earlier entry from stopping this one. Links get no
// stamping here, and a read failure throws before any stamp is tried.
void TZipRead::ExtractToFile(const TPkHeader& pkHeader, const std::string& DestFilename, bool ResetArchiveBit) {
  FCancelled = false;
  const std::string dest = ExtendedPath(DestFilename);
  uint32_t c;
  std::string msg;
  if (pkHeader.IsLink()) {
    ExtractLink(pkHeader, dest);
    return;
  }
  RunEntryWorker(
      pkHeader,
      [&](TStream& Data, const TZipFileInfo& Info) {
        return std::make_unique<TZipReadThread>(&Data, dest, FEncryption.get(), Info,
                                                static_cast<uint32_t>(FBufferSize), /*ASpeedLimit=*/true, FOnProgress);
      },
      c, msg);
  if (c) RaiseRead(ceSevError | c, msg);
  StampExtracted(pkHeader, dest, DestFilename, ResetArchiveBit);
}

// The link text is extracted into memory, checked, and made a symlink at Dest with the entry's
// time; every failure raises an error.
void TZipRead::ExtractLink(const TPkHeader& pkHeader, const std::string& Dest) {
  // A link text longer than a path can be is no link.
  if (pkHeader.USize >= PATH_MAX) RaiseRead(ceSevError | ceMsgExtract, WinErrorText(ERROR_FILENAME_EXCED_RANGE));
  TMemoryStream text;
  uint32_t c;
  std::string msg;
  RunEntryWorker(
      pkHeader,
      [&](TStream& Data, const TZipFileInfo& Info) {
        return std::make_unique<TZipReadThread>(&Data, &text, FEncryption.get(), Info,
                                                static_cast<uint32_t>(FBufferSize), /*ASpeedLimit=*/true, FOnProgress);
      },
      c, msg);
  if (c) RaiseRead(ceSevError | c, msg);
  const std::string target(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  if (target.empty() || target.find('\0') != std::string::npos)
    RaiseRead(ceSevError | ceMsgExtract, WinErrorText(ERROR_INVALID_PARAMETER));
  FILETIME mtime = pkHeader.MTime;
  // Without a full-precision time the DOS stamp is converted; a result of zero or less leaves
  // mtime 0.
  if (!mtime) {
    const int64_t t = DosTimeToUnixTime(pkHeader.TimeStamp);
    if (t > 0) mtime = UnixTimeToFileTime(static_cast<uint32_t>(t));
  }
  if (const int rc = RestoreSymlink(target, Dest, true, mtime))
    RaiseRead(ceSevError | ceMsgCreate, WinErrorText(rc));
}

// Missing entries, encrypted entries with no key loaded, and names marked unsafe are refused
// before any data are read.
void TZipRead::ExtractToFile(int Index, const std::string& DestFilename, bool ResetArchiveBit) {
  const TPkHeader* h = Header(Index);
  if (!h) RaiseRead(ceSevError | ceMsgRead);
  if ((h->GpFlag & gpEncrypted) && !FEncryption) RaiseRead(ceSevError | ceMsgDecrypt);
  if (h->UnsafeName)
    RaiseRead(ceSevError | ceMsgExtract,
              SafeFormat(TrRestore(N_("The entry \"%s\" would be written outside the destination folder")),
                         {Filename(Index)}));
  ExtractToFile(*h, DestFilename, ResetArchiveBit);
}

// Returns the path. A refusal from EntryDestination raises the same outside-the-folder error as an
// unsafe name. Directories are only created; files get their parent created and then pass
// ExtractToFile's checks by index.
std::string TZipRead::ExtractToDirectory(int Index, const std::string& DestDir, bool ResetArchiveBit) {
  const TPkHeader* h = Header(Index);
  if (!h) RaiseRead(ceSevError | ceMsgRead);
  std::string path;
  if (h->UnsafeName || !EntryDestination(DestDir, Filename(Index), path))
    RaiseRead(ceSevError | ceMsgExtract,
              SafeFormat(TrRestore(N_("The entry \"%s\" would be written outside the destination folder")),
                         {Filename(Index)}));
  if (h->IsDir) {
    if (!ForceDirectories(path)) RaiseRead(ceSevError | ceMsgCreate, WinErrorText(LastWinError()));
    return path;
  }
  std::string parent = ExtractFileDir(path);
  if (!parent.empty() && !ForceDirectories(parent)) RaiseRead(ceSevError | ceMsgCreate, WinErrorText(LastWinError()));
  ExtractToFile(Index, path, ResetArchiveBit);
  return path;
}

// Sends the entry through the extraction path with the worker in check-only mode.
void TZipRead::TestEntry(int Index) {
  const TPkHeader* h = Header(Index);
  if (!h) RaiseRead(ceSevError | ceMsgRead);
  if ((h->GpFlag & gpEncrypted) && !FEncryption) RaiseRead(ceSevError | ceMsgDecrypt);
  FCancelled = false;
  uint32_t c;
  std::string msg;
  RunEntryWorker(
      *h,
      [&](TStream& Data, const TZipFileInfo& Info) {
        auto worker = std::make_unique<TZipReadThread>(&Data, ZName, FEncryption.get(), Info,
                                                       static_cast<uint32_t>(FBufferSize), true, FOnProgress);
        worker->SetCheckOnly();
        return worker;
      },
      c, msg);
  if (c) RaiseRead(ceSevError | c, msg);
}

// Returns false only when no entry has the name; a failed extraction throws after sDest is
// rewound.
bool TZipRead::ExtractToStream(const std::string& Name, TStream& sDest) {
  int index = IndexOf(Name);
  if (index < 0) return false;
  FCancelled = false;
  uint32_t c;
  std::string msg;
  RunEntryWorker(
      *Header(index),
      [&](TStream& Data, const TZipFileInfo& Info) {
        return std::make_unique<TZipReadThread>(&Data, &sDest, FEncryption.get(), Info,
                                                static_cast<uint32_t>(FBufferSize), /*ASpeedLimit=*/true, FOnProgress);
      },
      c, msg);
  // A stream that cannot seek keeps its position; the extraction result alone decides what is
  // raised.
  try {
    sDest.SetPosition(0);
  } catch (const EStreamError&) {
  }
  if (c)
    throw EZipError(SafeFormat(TrRestore(N_("Error extracting from \"%s\"")), {ZName}), ceSevError | c, msg);
  return true;
}

// A missing or unopenable reference file is raised through the comparison error, without reading
// the entry.
void TZipRead::CompareToFile(const TPkHeader& pkHeader, const std::string& RefFilename) {
  FCancelled = false;
  const std::string ref = ExtendedPath(RefFilename);
  uint32_t c = 0;
  std::string msg;
  std::unique_ptr<TExtFileStream> refStream;
  if (!FileExists(ref, false)) {
    c = ceMsgNotFound;
  } else {
    try {
      refStream = std::make_unique<TExtFileStream>(ref, fmOpenRead | fmShareDenyNone);
    } catch (const EExtFileStreamError& e) {
      c = ceMsgCreate;
      msg = e.what();
    }
  }
  if (!c)
    RunEntryWorker(
        pkHeader,
        [&](TStream& Data, const TZipFileInfo& Info) {
          // release hands the open stream to the worker; if preparing the data throws first,
          // refStream still owns it.
          return std::make_unique<TZipCompareThread>(&Data, refStream.release(), FEncryption.get(), Info,
                                                     static_cast<uint32_t>(FBufferSize), /*ASpeedLimit=*/true, FOnProgress);
        },
        c, msg);
  if (c) {
    throw EZipError(SafeFormat(TrRestore(N_("Error comparing file from \"%s\" to \"%s\"")),
                               {ZName, ExtractFileName(RefFilename)}),
                    ceSevError | c, msg);
  }
}

void TZipRead::CompareToFile(int Index, const std::string& DestFilename) {
  const TPkHeader* h = Header(Index);
  if (!h) return;
  if ((h->GpFlag & gpEncrypted) && !FEncryption) RaiseRead(ceSevError | ceMsgDecrypt);
  CompareToFile(*h, DestFilename);
}

// Returns false for anything it does not take, leaving the usual path to extract it. That covers
// no entry, directories, links, unsafe names, sizes over MaxSize, encryption without the job's
// key, data in another segment, and any header or read failure.
bool TZipRead::ReadEntryJob(int Index, int64_t MaxSize, TZipEntryJob& Job) {
  const TPkHeader* h = Header(Index);
  if (!h || h->IsDir || h->IsLink() || h->UnsafeName || h->CSize > MaxSize || h->USize > MaxSize) return false;
  if ((h->GpFlag & gpEncrypted) && !Job.Key) return false;
  // Data in another segment are collected the usual way.
  if (FNumSeg > 0 && h->Segment != FCurSeg) return false;
  try {
    if (!ReadLocalHeader(*FStream, h, Job.Info, Job.Key.get())) return false;
    CheckLocalHeader(*h, Job.Info);
    // Sizes are checked again from the local header, since CheckLocalHeader skips them when a data
    // descriptor is used.
    if (Job.Info.CSize < 0 || Job.Info.CSize > MaxSize || Job.Info.USize > MaxSize) return false;
    Job.Data.resize(static_cast<size_t>(Job.Info.CSize));
    FStream->ReadBuffer(Job.Data.data(), Job.Info.CSize);
  } catch (const TZipFailure&) {
    return false;
  } catch (const EStreamError&) {
    return false;
  }
  Job.MTime = h->MTime;
  Job.TimeStamp = h->TimeStamp;
  Job.Attr = h->Attr;
  Job.UnixMode = h->UnixMode();
  return true;
}

// Reads nothing from the archive's stream, using only the job and the reader's settings. Failures
// throw errors, and a later stamp failure throws a warning.
void TZipRead::ExtractEntryJob(TZipEntryJob& Job, const std::string& DestFilename, bool ResetArchiveBit,
                               std::function<bool()> BeforeCommit) const {
  const std::string dest = ExtendedPath(DestFilename);
  TMemoryStream data(Job.Data.data(), Job.Data.size());
  // The whole entry is one block: it runs here, without progress, with a
  // buffer no larger than the entry needs.
  const int64_t need = (std::max<int64_t>(Job.Info.USize, 1) + 4095) & ~int64_t{4095};
  TZipReadThread worker(&data, dest, Job.Key.get(), Job.Info,
                        static_cast<uint32_t>(std::min<int64_t>(need, FBufferSize)), /*ASpeedLimit=*/true, nullptr);
  worker.SetBeforeCommit(std::move(BeforeCommit));
  // Time, attributes and mode go on the open file: no name is looked up
  // again after the commit.
  worker.SetStamp(Job.MTime, Job.TimeStamp, RestoredAttributes(Job.Attr, ResetArchiveBit), Job.UnixMode);
  worker.RunHere();
  if (const uint32_t c = worker.ErrorCode() & 0xFF)
    throw EZipError(SafeFormat(TrRestore(N_("Error reading from \"%s\"")), {ZName}), ceSevError | c,
                    worker.SysErrorMsg());
  if (worker.StampWarning()) StampFailed(worker.StampWarning(), worker.StampError(), DestFilename);
}
