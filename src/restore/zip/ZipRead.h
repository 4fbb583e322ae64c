#pragma once
// Reader of zip archives: the directory (with zip64 records, AES fields,
// encrypted names and split segments), extraction of entries to files or
// streams, and comparison of entries with files. Every failure raises
// EZipError.
#include "common/crypto/AesLib.h"
#include "common/fs/ExtFileStream.h"
#include "common/fs/FileProgress.h"
#include "restore/zip/NameBuffer.h"
#include "restore/zip/ZipTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TZipStream = TExtFileStream;
// Per entry while the directory is read: index and name.
using TDirStat = std::function<void(int n, const std::string& s)>;
// Asked while a worker runs; true gives up waiting (the worker is stopped).
using TTimeOutEvent = std::function<bool()>;

inline constexpr int ZipDefaultBufferSize = 512 * 1024;
// Compressed data up to this size are decrypted or compared in memory.
inline constexpr int64_t ZipMemoryLimit = 1048576;
// Data spanning segments are collected in memory up to this size.
inline constexpr int64_t ZipCollectLimit = 52428800;

class TCopyThread;
class TWorkerThread;
struct TZipEntryJob;

class TZip {
public:
  // Opens ZipName with file mode AMode; raises EExtFileStreamError.
  TZip(const std::string& ZipName, const std::string& Password, int AKeyMode, int ABufSize, uint16_t AMode);
  virtual ~TZip();
  TZip(const TZip&) = delete;
  TZip& operator=(const TZip&) = delete;

  void InitEncryption(const std::string& Password, int AKeyMode);

  void SetOnProgress(TFileProgressEvent AOnProgress);
  void SetOnTimeout(TTimeOutEvent AOnTimeout) { FOnTimeout = std::move(AOnTimeout); }
  bool IsEmpty() const { return FileList.empty(); }
  int Count() const { return static_cast<int>(FileList.size()); }
  const std::string& TempDir() const { return fZipTmpDir; }
  // An existing directory, or else the user's temporary directory.
  void SetTempDir(const std::string& Dir);
  int NumSeg() const { return FNumSeg; }
  // The entry's header, nullptr out of range.
  TPkHeader* Header(int Index) const;
  const std::string& ZipName() const { return ZName; }

  // Copies SLength bytes from this archive's position to AZip's stream.
  // 0 or the low byte of the copy worker's error.
  uint32_t CopyToZip(TZip& AZip, int64_t SLength, std::string* SysErrMsg = nullptr);

  // Pausing holds the running worker (an entry's extraction or comparison,
  // or a copy of its data) before its next block; resuming lets it go on.
  // The state holds for workers started later. Any thread.
  void SetPaused(bool Value);
  bool Paused() const;

protected:
  // The worker that pausing reaches while it runs (nullptr: none); takes
  // the current state at once.
  void SetPausable(TWorkerThread* Worker);

  // Copies Length bytes from Source to Dest through a stream-copy worker:
  // the low byte of its error (0: done) and its message.
  uint32_t CopyStreamRange(TStream& Source, TStream& Dest, int64_t Length, std::string& SysErrMsg);

  int32_t FBufferSize;
  bool FEncrypt = false;
  std::unique_ptr<TEncryption> FEncryption;
  TPKExtraEncField PkExtraCrypt;
  TFileProgressEvent FOnProgress;
  TTimeOutEvent FOnTimeout;
  std::unique_ptr<TZipStream> FStream;
  std::string fZipTmpDir;
  std::string ZName;
  int32_t FNumSeg = 1;
  int32_t FCurSeg = 0;
  // The directory: entries in archive order, their names in FNames.
  std::vector<TPkHeader> FileList;
  TNameBuffer FNames;

private:
  mutable std::mutex FPauseLock;  // FPaused, FPausable
  bool FPaused = false;
  TWorkerThread* FPausable = nullptr;
};

class TZipRead : public TZip {
public:
  // Raises EZipError "Error opening" (0x4102) when the archive cannot be opened.
  TZipRead(const std::string& ZipName, const std::string& Password, int AKeyMode, int ABufSize);
  ~TZipRead() override;

  void ReadDirectory(const TDirStat& Callback = nullptr);

  // The entry name (native relative path), empty out of range.
  std::string Filename(int Index) const { return std::string(EntryName(Index)); }
  // The same without a copy; valid while the directory is.
  std::string_view EntryName(int Index) const;
  // The name's bytes as stored, or as decrypted; empty out of range.
  std::string_view RawName(int Index) const;
  bool IsEncrypted(int Index) const;
  int IndexOf(const std::string& Name) const;  // case-insensitive; -1 if absent

  void ExtractToFile(const TPkHeader& pkHeader, const std::string& DestFilename, bool ResetArchiveBit);
  void ExtractToFile(int Index, const std::string& DestFilename, bool ResetArchiveBit);
  // Joins DestDir and the entry's name; an entry whose name leaves DestDir
  // fails with code 0x4121 and writes nothing. Returns the file's path.
  std::string ExtractToDirectory(int Index, const std::string& DestDir, bool ResetArchiveBit);
  bool ExtractToStream(const std::string& Filename, TStream& sDest);
  // Reads and checks the entry's data as ExtractToFile does (CRC, sizes,
  // authentication code, segments) and writes nothing; raises like it.
  void TestEntry(int Index);
  void CompareToFile(const TPkHeader& pkHeader, const std::string& RefFilename);
  void CompareToFile(int Index, const std::string& DestFilename);
  void Cancel();
  void ClearFileList();

  // Small entries extracted on other threads while this one reads on.
  // ReadEntryJob reads the local header of entry Index (checked as an
  // extraction checks it) and its data into Job, whose Key (if any) is
  // set; false when the entry does not go that way (a link, a folder,
  // larger than MaxSize, in another segment, unreadable here): it is then
  // extracted as usual,
  // which reports what is wrong. ExtractEntryJob extracts Job to
  // DestFilename and raises as ExtractToFile (BeforeCommit false: 0x80,
  // nothing written); it uses nothing of the reader that changes, so any
  // thread may run it while this one reads.
  bool ReadEntryJob(int Index, int64_t MaxSize, TZipEntryJob& Job);
  void ExtractEntryJob(TZipEntryJob& Job, const std::string& DestFilename, bool ResetArchiveBit,
                       std::function<bool()> BeforeCommit = nullptr) const;

  // Exposed for the probes and the fuzz targets: reads the local header at
  // the entry's offset (or, with pkHeader null, at the stream's position).
  static bool ReadLocalHeader(TStream& Stream, const TPkHeader* pkHeader, TZipFileInfo& Info,
                              TEncryption* Encryption = nullptr);

private:
  // Segments: FSegStream holds a segment other than the last one.
  void OpenSegment(int n);  // raises the reader's code 36
  void NextSegment();
  TStream& SegStream();
  void CloseSegment();
  bool DecryptEntryName(const std::vector<uint8_t>& Field, std::string& Name);
  // Whether two entries of the directory share bytes of the archive.
  bool EntriesOverlap() const;
  // Local header of the entry read from its segment; the data stream
  // (FStream, a segment, or the collected data) positioned at its data.
  // Owned holds collected data of an entry that spans segments.
  TStream& PrepareEntryData(const TPkHeader& pkHeader, TZipFileInfo& Info, std::unique_ptr<TStream>& Owned);
  // Throws TZipFailure when the local header disagrees with the directory.
  void CheckLocalHeader(const TPkHeader& pkHeader, const TZipFileInfo& Info) const;
  // Keeps the entry's names in FNames and where they are in pkHeader.
  void StoreNames(TPkHeader& pkHeader, std::string_view Name, std::string_view Raw);
  std::string_view RawName(const TPkHeader& pkHeader) const;
  [[noreturn]] void RaiseRead(uint32_t Code, const std::string& SysMsg = "");
  // An entry stored as a link becomes a link at Dest (its data are the
  // link text); raises like ExtractToFile.
  void ExtractLink(const TPkHeader& pkHeader, const std::string& Dest);

  // Runs a worker to its end, waiting event-driven and asking FOnTimeout;
  // a Small one runs on the calling thread.
  void RunZipWorker(TCopyThread& Worker, bool Small);
  // Extraction or comparison of an entry: data stream, worker, result.
  void RunEntryWorker(const TPkHeader& pkHeader, const std::function<std::unique_ptr<TCopyThread>(
                                                     TStream& Data, const TZipFileInfo& Info)>& MakeWorker,
                      uint32_t& Code, std::string& SysMsg);

  std::mutex FThreadLock;  // guards ZipThread against Cancel from another thread
  TCopyThread* ZipThread = nullptr;
  std::atomic<bool> FCancelled{false};
  std::unique_ptr<TZipStream> FSegStream;
  int FSegNo = 0;
};
