// Opening an archive and reading its directory and local headers.
#include "restore/RestoreTranslate.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/base/Translate.h"
#include "restore/zip/ZipNames.h"
#include "restore/zip/ZipProbes.h"
#include "restore/copy/WorkerThread.h"
#include "restore/zip/ZipRead.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// These are little-endian reads, as the zip format stores its numbers. p must have 2, 4 or 8
// readable bytes.
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

// The 64-bit values of a zip64 field that stand in for 32-bit fields set to
// 0xFFFFFFFF, in the order given.
void ReadZip64Field(const uint8_t* p, size_t n, std::initializer_list<int64_t*> Values) {
  // Only values still at the 0xFFFFFFFF marker consume 8 bytes, so Values must follow the zip64
  // field's order. Example: with USize small and CSize marked, the first 8 bytes go to CSize.
  for (int64_t* v : Values) {
    if (*v != 0xFFFFFFFF) continue;
    // A field too short for the next marked value leaves that value, and every later one, at the
    // marker.
    if (n < 8) return;
    uint64_t x = Get64(p);
    // Sizes and offsets beyond 2^63 cannot be real.
    *v = x > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(x);
    p += 8;
    n -= 8;
  }
}

// Calls Field(tag, data, size) for each well-formed extra field; a field
// that claims more bytes than remain ends the walk.
template <typename F>
void WalkExtraFields(const uint8_t* p, size_t n, F Field) {
  while (n >= 4) {
    uint16_t tag = Get16(p), size = Get16(p + 2);
    // n - 4 cannot underflow, since the loop runs only while n >= 4.
    if (size > n - 4) return;
    Field(tag, p + 4, static_cast<size_t>(size));
    p += 4 + size;
    n -= 4 + size;
  }
}

// The exact modification time of the Unix ("UT") or NTFS time fields.
FILETIME ExtraMTime(uint16_t tag, const uint8_t* p, size_t n) {
  // In the UT field, flag bit 0 says a modification time follows as signed Unix seconds. The time
  // is converted to 100-ns ticks from the FILETIME epoch. Times before that epoch give 0, which
  // callers treat as no time.
  if (tag == exUnixTime && n >= 5 && (p[0] & 1)) {
    auto t = static_cast<int32_t>(Get32(p + 1));
    int64_t ft = static_cast<int64_t>(FileTimeUnixEpoch) + static_cast<int64_t>(t) * 10000000;
    return ft > 0 ? static_cast<FILETIME>(ft) : 0;
  }
  // 32 bytes are the 4 reserved bytes, a 4-byte attribute header and the 24 bytes of attribute 1;
  // shorter fields give no time.
  if (tag == exNtfsTime && n >= 32) {
    // Reserved (4), then attributes: tag 1 of 24 bytes holds mtime first.
    const uint8_t* q = p + 4;
    size_t left = n - 4;
    while (left >= 4) {
      uint16_t t = Get16(q), s = Get16(q + 2);
      if (s > left - 4) break;
      if (t == 1 && s >= 8) return Get64(q + 4);
      q += 4 + s;
      left -= 4 + s;
    }
  }
  return 0;
}

// Info-ZIP's UTF-8 name field (0x7075) if it belongs to the stored name.
bool UnicodePathField(uint16_t tag, const uint8_t* p, size_t n, const std::string& Raw, std::string& Name) {
  if (tag != 0x7075 || n < 5 || p[0] != 1) return false;
  // The field holds a CRC-32 of the stored name. A mismatch means the field describes some other
  // name, so the stored name is used instead.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(Raw.data()), static_cast<uInt>(Raw.size()));
  if (Get32(p + 1) != crc) return false;
  Name.assign(reinterpret_cast<const char*>(p + 5), n - 5);
  return IsValidUtf8(Name);
}

}  // namespace

// Unix hosts keep st_mode in the upper 16 bits of the external attributes; 07777 keeps the
// permission, set-id and sticky bits. Other hosts give 0.
uint32_t TPkHeader::UnixMode() const {
  if (Host() != ZipHostUnix) return 0;
  return (ExtAttr >> 16) & 07777;
}

// 0170000 masks st_mode's file type, and 0120000 is the symbolic-link type.
bool TPkHeader::IsLink() const { return Host() == ZipHostUnix && ((ExtAttr >> 16) & 0170000) == 0120000; }

// ceOpZip is ORed into both codes, so callers pass only the specific error.
EZipError::EZipError(const std::string& ErrString, uint32_t ErrCode, const std::string& ASysErrMsg)
    : EInOutError(ErrString, static_cast<int>(ErrCode | ceOpZip)),
      ZipError(ErrCode | ceOpZip),
      SysErrorMsg(ASysErrMsg) {}

// A non-positive buffer size falls back to ZipDefaultBufferSize. The stream is opened here, so a
// bad path fails at construction.
TZip::TZip(const std::string& ZipName, const std::string& Password, int AKeyMode, int ABufSize,
           uint16_t AMode)
    : FBufferSize(ABufSize > 0 ? ABufSize : ZipDefaultBufferSize), ZName(ZipName) {
  FStream = std::make_unique<TZipStream>(ExtendedPath(ZipName), AMode);
  fZipTmpDir = GetTempDirectory();
  InitEncryption(Password, AKeyMode);
  // The archive counts as one segment, with the current one at 0, until ReadDirectory sets the
  // real disk numbers.
  FNumSeg = 1;
  FCurSeg = 0;
}

TZip::~TZip() {
  FileList.clear();
  FEncryption.reset();
  if (FStream) FStream->Close();
}

// An empty password means no encryption object at all. Otherwise the object gets the buffer size
// and the current progress handler, and the AES extra field's mode is taken from it.
void TZip::InitEncryption(const std::string& Password, int AKeyMode) {
  FEncryption.reset();
  FEncrypt = !Password.empty();
  if (!FEncrypt) return;
  FEncryption = std::make_unique<TEncryption>(Password, AKeyMode, static_cast<uint32_t>(FBufferSize));
  FEncryption->SetOnProgress(FOnProgress);
  PkExtraCrypt.Mode = static_cast<uint8_t>(FEncryption->KeyMode());
}

void TZip::SetOnProgress(TFileProgressEvent AOnProgress) {
  FOnProgress = std::move(AOnProgress);
  if (FEncryption) FEncryption->SetOnProgress(FOnProgress);
}

void TZip::SetTempDir(const std::string& Dir) {
  fZipTmpDir = !Dir.empty() && DirectoryExists(Dir) ? WithTrailingDelimiter(Dir) : GetTempDirectory();
}

// The lock makes the flag and the worker pointer change together; a worker attached later still
// picks up a pause already set.
void TZip::SetPaused(bool Value) {
  std::lock_guard<std::mutex> lock(FPauseLock);
  FPaused = Value;
  if (FPausable) FPausable->SetPaused(Value);
}

bool TZip::Paused() const {
  std::lock_guard<std::mutex> lock(FPauseLock);
  return FPaused;
}

// Attaching while paused pauses the worker at once. Attaching null only clears the pointer and
// leaves the old worker as it is.
void TZip::SetPausable(TWorkerThread* Worker) {
  std::lock_guard<std::mutex> lock(FPauseLock);
  FPausable = Worker;
  if (FPausable && FPaused) FPausable->SetPaused(true);
}

TPkHeader* TZip::Header(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  // The entry pointer stays non-const, as callers have always had it.
  return const_cast<TPkHeader*>(&FileList[Index]);
}

// Opening failures are reported in the reader's terms.
TZipRead::TZipRead(const std::string& ZipName, const std::string& Password, int AKeyMode, int ABufSize) try
    : TZip(ZipName, Password, AKeyMode, ABufSize, fmOpenRead) {
} catch (const EExtFileStreamError& e) {
  throw EZipError(SafeFormat(TrRestore(N_("Error opening \"%s\"")), {ZipName}), ceOpenFile, e.what());
}

TZipRead::~TZipRead() {
  Cancel();
  ClearFileList();
}

void TZipRead::RaiseRead(uint32_t Code, const std::string& SysMsg) {
  throw EZipError(SafeFormat(TrRestore(N_("Error reading from \"%s\"")), {ZName}), Code, SysMsg);
}

// FileList and FNames are cleared together, because each NamePos is an offset into this buffer.
void TZipRead::ClearFileList() {
  FileList.clear();
  FNames.Clear();
}

// At NamePos: the native name, then 0 when the stored bytes are the same,
// else 1 and the stored bytes.
void TZipRead::StoreNames(TPkHeader& pkHeader, std::string_view Name, std::string_view Raw) {
  // NamePos has 32 bits, so a buffer already past UINT32_MAX stops the read with a format error;
  // any smaller size still fits.
  if (FNames.Size() > UINT32_MAX) throw TZipFailure{ceMsgFormat};
  pkHeader.NamePos = static_cast<uint32_t>(FNames.AppendString(Name));
  // Example: a name stored unchanged costs its counted string plus one 0 byte. A differing stored
  // form adds a 1 and that form's counted string.
  if (Raw == Name) {
    FNames.AppendCount(0);
  } else {
    FNames.AppendCount(1);
    FNames.AppendString(Raw);
  }
}

std::string_view TZipRead::EntryName(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  size_t pos = FileList[Index].NamePos;
  return FNames.ReadString(pos);
}

std::string_view TZipRead::RawName(const TPkHeader& pkHeader) const {
  size_t pos = pkHeader.NamePos;
  const std::string_view name = FNames.ReadString(pos);
  // The native name is read only to step past it, then the marker written by StoreNames decides
  // which string is returned.
  return FNames.ReadCount(pos) == 0 ? name : FNames.ReadString(pos);
}

std::string_view TZipRead::RawName(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return RawName(FileList[Index]);
}

bool TZipRead::IsEncrypted(int Index) const {
  const TPkHeader* h = Header(Index);
  return h && (h->GpFlag & gpEncrypted);
}

int TZipRead::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(EntryName(i), Name)) return i;
  return -1;
}

// Segments ---------------------------------------------------------------

void TZipRead::OpenSegment(int n) {
  // FSegNo is set first, so it names the requested segment even when opening fails. The archive
  // file itself holds segment FCurSeg, so no extra stream is opened for it, and numbers below 0 or
  // above FCurSeg do not exist.
  FSegNo = n;
  FSegStream.reset();
  if (n == FCurSeg) return;
  if (n < 0 || n > FCurSeg) throw TZipFailure{ceMsgSegment};
  try {
    FSegStream = std::make_unique<TZipStream>(SegmentFileName(ZName, n), fmOpenRead);
  } catch (const EExtFileStreamError&) {
    throw TZipFailure{ceMsgSegment};
  }
}

void TZipRead::NextSegment() {
  // Reading continues at the start of the following segment file; past the last segment,
  // OpenSegment throws.
  OpenSegment(FSegNo + 1);
  SegStream().SetPosition(0);
}

TStream& TZipRead::SegStream() { return FSegStream ? static_cast<TStream&>(*FSegStream) : *FStream; }

void TZipRead::CloseSegment() {
  // The archive file becomes the current segment again.
  FSegStream.reset();
  FSegNo = FCurSeg;
}

bool TZipRead::DecryptEntryName(const std::vector<uint8_t>& Field, std::string& Name) {
  // Without the encrypted field or an encryption object, the stored name is kept.
  if (Field.empty() || !FEncryption) return false;
  TMemoryStream src(Field.data(), Field.size());
  TMemoryStream plain;
  if (FEncryption->DecryptStreamEx(src, &plain, static_cast<int64_t>(Field.size()), false) != orOk)
    return false;
  if (plain.Size() < 2) return false;
  const uint8_t* p = plain.Memory();
  // The plaintext starts with a 16-bit length followed by the name, and a length beyond the
  // decrypted bytes is rejected. Example: 7 decrypted bytes with length 5 give the 5 bytes after
  // the length.
  size_t len = Get16(p);
  if (len > static_cast<size_t>(plain.Size()) - 2) return false;
  Name.assign(reinterpret_cast<const char*>(p + 2), len);
  return true;
}

// Directory --------------------------------------------------------------

void TZipRead::ReadDirectory(const TDirStat& Callback) {
  TZipEndInfo end;
  // The end record gives the entry count, the directory's disk and offset, and Shift, which is
  // added to every entry's offset below.
  uint32_t endError = ReadZipEnd(*FStream, end);
  if (endError) RaiseRead(ceSevError | endError);

  // The disk holding the end record is the last segment, which is the archive file itself.
  FNumSeg = FCurSeg = static_cast<int32_t>(end.ThisDisk);
  FSegNo = FCurSeg;
  ClearFileList();
  bool nameFailed = false;
  uint32_t error = 0;

  // The directory is read through a buffer that runs on into the next
  // segment, so no record needs to lie within one segment.
  std::vector<uint8_t> buf(64 * 1024);
  size_t bufPos = 0, bufLen = 0;
  // readBytes refills the buffer from the current segment and moves to the next segment at a
  // segment's end. With a null dest it only skips n bytes, as for the comment.
  auto readBytes = [&](void* dest, size_t n) {
    auto* d = static_cast<uint8_t*>(dest);
    while (n > 0) {
      if (bufPos == bufLen) {
        int64_t got;
        try {
          got = SegStream().Read(buf.data(), static_cast<int64_t>(buf.size()));
        } catch (const EStreamError&) {
          throw TZipFailure{ceMsgRead};
        }
        // A read that ends in the last segment means the directory is cut short.
        if (got <= 0) {
          if (FSegNo >= FCurSeg) throw TZipFailure{ceMsgRead};
          NextSegment();
          continue;
        }
        bufPos = 0;
        bufLen = static_cast<size_t>(got);
      }
      size_t k = std::min(n, bufLen - bufPos);
      if (d) std::memcpy(d, buf.data() + bufPos, k);
      if (d) d += k;
      bufPos += k;
      n -= k;
    }
  };

  try {
    OpenSegment(static_cast<int>(end.DirDisk));
    try {
      SegStream().SetPosition(end.DirOffset);
    } catch (const EStreamError&) {
      throw TZipFailure{ceMsgRead};
    }
    std::vector<uint8_t> extra;
    std::string raw;
    // Each record takes at least its fixed part of the archive's bytes, so
    // a count beyond that cannot be real and reserves nothing.
    const auto archiveBytes = static_cast<uint64_t>(std::max<int64_t>(FStream->Size(), 0));
    // Example: an archive of 1 MiB that claims four billion entries reserves at most 1048576 /
    // ZipCentralSize records.
    FileList.reserve(static_cast<size_t>(std::min<uint64_t>(end.Entries, archiveBytes / ZipCentralSize)));
    for (uint64_t i = 0; i < end.Entries; ++i) {
      uint8_t h[ZipCentralSize];
      readBytes(h, sizeof h);
      // Every record must start with the central signature, and one mismatch stops the whole read.
      if (Get32(h) != ZipCentralSignature) throw TZipFailure{ceMsgSignature};
      uint16_t method = Get16(h + 10);
      // Any method other than stored, deflated or AES rejects the whole archive, not just this
      // entry.
      if (method != cmStored && method != cmDeflate && method != cmAes) throw TZipFailure{ceMsgFormat};
      // These are the lengths of the name, the extra fields and the comment; the comment is
      // skipped.
      uint16_t n = Get16(h + 28), m = Get16(h + 30), k = Get16(h + 32);
      raw.resize(n);
      readBytes(raw.data(), n);
      extra.resize(m);
      readBytes(extra.data(), m);
      readBytes(nullptr, k);

      TPkHeader entry;
      entry.MadeBy = Get16(h + 4);
      entry.GpFlag = Get16(h + 8);
      entry.CompMethod = method;
      entry.TimeStamp = Get32(h + 12);
      entry.CRC = Get32(h + 16);
      entry.CSize = Get32(h + 20);
      entry.USize = Get32(h + 24);
      entry.Segment = Get16(h + 34);
      entry.ExtAttr = Get32(h + 38);
      // Attr keeps the low 16 bits, which the directory test below checks for faDirectory.
      entry.Attr = static_cast<uint16_t>(entry.ExtAttr);
      entry.Offset = Get32(h + 42);

      const std::vector<uint8_t>* encName = nullptr;
      std::vector<uint8_t> encField;
      std::string unicodeName;
      bool haveUnicode = false;
      // Fields are applied in archive order, so a later field of the same kind overrides an
      // earlier one.
      WalkExtraFields(extra.data(), extra.size(), [&](uint16_t tag, const uint8_t* p, size_t size) {
        switch (tag) {
          case exZip64: ReadZip64Field(p, size, {&entry.USize, &entry.CSize, &entry.Offset}); break;
          case exAes:
            if (size >= 7) {
              // Version numbers above 255 are clamped to fit the byte.
              entry.EncVers = static_cast<uint8_t>(std::min<uint16_t>(Get16(p), 0xFF));
              entry.EncMode = p[4];
              entry.EncMeth = Get16(p + 5);
            }
            break;
          case exEncName:
            // The encrypted name is used only when a password was given and the flag marks the
            // name as encrypted.
            if (FEncrypt && (entry.GpFlag & gpEncryptedName)) {
              encField.assign(p, p + size);
              encName = &encField;
            }
            break;
          default:
            // Any other tag is tried first as a time field, then as a Unicode name field.
            if (FILETIME t = ExtraMTime(tag, p, size)) entry.MTime = t;
            else if (UnicodePathField(tag, p, size, raw, unicodeName)) haveUnicode = true;
        }
      });

      if (encName) {
        std::string plain;
        // A name that fails to decrypt keeps the stored bytes. The failure is raised only after
        // the whole directory has been read.
        if (DecryptEntryName(*encName, plain)) raw = std::move(plain);
        else nameFailed = true;
      }
      // The Unicode name was checked against the stored bytes, not against the decrypted name, so
      // it is used only when there is no encrypted name.
      std::string decoded = haveUnicode && !encName ? unicodeName : DecodeZipName(raw, entry.GpFlag, entry.MadeBy);
      bool unsafe = false;
      std::string name = NativeEntryName(decoded, unsafe);
      entry.UnsafeName = unsafe;
      bool dirName = !decoded.empty() && (decoded.back() == '/' || decoded.back() == '\\');
      // A directory needs zero sizes and either a trailing slash or backslash or the directory
      // attribute. A directory-like entry that carries data stays a file.
      entry.IsDir = entry.CSize == 0 && entry.USize == 0 && (dirName || (entry.Attr & faDirectory));
      // Shift is applied after any zip64 value has replaced the 32-bit offset.
      entry.Offset += end.Shift;

      int index = static_cast<int>(i);
      // The callback sees the index and the native name before the entry is stored.
      if (Callback) Callback(index, name);
      StoreNames(entry, name, raw);
      FileList.push_back(entry);
    }
  } catch (const TZipFailure& f) {
    error = f.Number;
  }
  // This runs both after success and after a TZipFailure, so the archive file is the current
  // stream again before anything is raised.
  CloseSegment();
  // A read error takes precedence over a name decryption failure, which takes precedence over
  // overlapping entries.
  if (!error && nameFailed) error = ceMsgDecrypt;
  if (!error && EntriesOverlap()) error = ceMsgFormat;
  if (error) RaiseRead(ceSevError | error);
}

bool TZipRead::EntriesOverlap() const {
  // Each entry needs at least its local header and its data before the
  // next one starts: two entries on one local header, or data running into
  // the next entry, would restore the same bytes twice (a few kilobytes
  // written as gigabytes).
  const auto before = [this](uint32_t a, uint32_t b) {
    const TPkHeader &x = FileList[a], &y = FileList[b];
    return x.Segment != y.Segment ? x.Segment < y.Segment : x.Offset < y.Offset;
  };
  // Archives are mostly written in order and then need no sorted copy.
  std::vector<uint32_t> order;
  bool sorted = true;
  // One pass checks whether entries already ascend by segment and offset; only if they do not is
  // an index array sorted.
  for (size_t i = 1; i < FileList.size() && sorted; ++i)
    sorted = !before(static_cast<uint32_t>(i), static_cast<uint32_t>(i - 1));
  if (!sorted) {
    order.resize(FileList.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), before);
  }
  const auto at = [&](size_t i) -> const TPkHeader& { return FileList[sorted ? i : order[i]]; };
  for (size_t i = 1; i < FileList.size(); ++i) {
    const TPkHeader &a = at(i - 1), &b = at(i);
    // This is the least extent of entry a: its local header plus its compressed data, saturating
    // at INT64_MAX. Example: offset 0 and CSize 100 end at ZipLocalSize + 100, and the next entry
    // on the same segment must start there or later.
    const int64_t end = a.CSize > INT64_MAX - a.Offset - ZipLocalSize ? INT64_MAX : a.Offset + ZipLocalSize + a.CSize;
    // Neighbours on different segments are not compared.
    if (a.Segment == b.Segment && b.Offset < end) return true;
  }
  return false;
}

// Local header -----------------------------------------------------------

bool TZipRead::ReadLocalHeader(TStream& Stream, const TPkHeader* pkHeader, TZipFileInfo& Info,
                               TEncryption* Encryption) {
  uint8_t h[ZipLocalSize];
  std::string raw;
  std::vector<uint8_t> extra;
  try {
    // Without pkHeader the stream is read from its current position, as UnZip does for a one-file
    // archive.
    if (pkHeader) Stream.SetPosition(pkHeader->Offset);
    Stream.ReadBuffer(h, sizeof h);
    // A wrong signature or a short read returns false and leaves Info untouched.
    if (Get32(h) != ZipLocalSignature) return false;
    raw.resize(Get16(h + 26));
    Stream.ReadBuffer(raw.data(), static_cast<int64_t>(raw.size()));
    extra.resize(Get16(h + 28));
    Stream.ReadBuffer(extra.data(), static_cast<int64_t>(extra.size()));
  } catch (const EStreamError&) {
    return false;
  }
  // Info is reset only after a successful read, so the fields that only the extra data set start
  // from their defaults.
  Info = TZipFileInfo();
  Info.Flag = Get16(h + 6);
  Info.Method = Get16(h + 8);
  Info.TimeStamp = Get32(h + 10);
  Info.Crc = Get32(h + 14);
  Info.CSize = Get32(h + 18);
  Info.USize = Get32(h + 22);
  WalkExtraFields(extra.data(), extra.size(), [&](uint16_t tag, const uint8_t* p, size_t size) {
    if (tag == exZip64) {
      ReadZip64Field(p, size, {&Info.USize, &Info.CSize});
    } else if (tag == exAes && size >= 7) {
      Info.KeyMode = p[4];
      Info.EncMethod = Get16(p + 5);
    }
  });
  // The caller's encryption object takes the AES field's key mode, or TZipFileInfo's default when
  // there is no AES field.
  if (Encryption) Encryption->SetKeyMode(Info.KeyMode);
  // With a data descriptor, the local CRC and sizes may be zero, so the central directory's values
  // replace them; without pkHeader the local values stay.
  if ((Info.Flag & gpDataDescriptor) && pkHeader) {
    Info.Crc = pkHeader->CRC;
    Info.CSize = pkHeader->CSize;
    Info.USize = pkHeader->USize;
  }
  // MadeBy is known only from the central record, so 0 is passed without one.
  std::string decoded = DecodeZipName(raw, Info.Flag, pkHeader ? pkHeader->MadeBy : 0);
  // Backslashes become slashes, so Filename always uses '/'.
  for (char& c : decoded)
    if (c == '\\') c = '/';
  Info.Filename = std::move(decoded);
  Info.RawName = std::move(raw);
  return true;
}
