#pragma once
// The restore program's catalogue of what can be picked from zip archives:
// an ordered list of named entries, each with one TFileTransferInfo. A
// large archive lists hundreds of thousands of entries, so an entry's
// texts (its name, source and destination) are kept by the list in one
// shared buffer, and its record holds only numbers and flags.
#include "common/fs/FileTimes.h"
#include "restore/zip/NameBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Numeric values are the positions; ftZipFile is only an input of the
// constructors and never stored.
enum TFileType : uint8_t {
  ftRoot, ftZipName, ftDir, ftFile, ftZipFile, ftDirUp, ftEmpty, ftTarget, ftLink, ftSubRoot,
  ftError, ftNone
};

inline bool IsFileEntryType(TFileType ft) { return ft == ftFile || ft == ftLink; }
inline bool IsDirEntryType(TFileType ft, bool WithEmpty) {
  return ft == ftDir || (WithEmpty && ft == ftEmpty);
}

using TIndexArray = std::vector<int32_t>;

// An entry's record; its texts are read through the list (Strings, Source,
// Dest, DestName).
class TFileTransferInfo {
public:
  TFileTransferInfo() = default;
  TFileTransferInfo(TFileType AType, TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize, int64_t AFSize,
                    bool AComp, bool AZip, bool AEnc, bool ASel);

  TDateTime FTimeStamp = 0;
  int64_t USize = 0;
  int64_t FSize = 0;
  int32_t DirIndex = 0;
  int32_t FAttr = 0;

private:
  friend class TFileTransferList;
  // Where the list keeps the entry's texts, in 48 bits.
  uint32_t FTextsLow = 0;
  uint16_t FTextsHigh = 0;

public:
  TFileType FType = ftNone;
  bool IsSelected : 1 = false;
  bool Compressed : 1 = false;
  bool ZipCompressed : 1 = false;
  bool Encrypted : 1 = false;
  bool FromZip : 1 = false;

private:
  bool FRecord : 1 = false;  // false: a bare name (Add), read as the placeholder
};

class TFileTransferList {
public:
  TFileTransferList();
  ~TFileTransferList();
  TFileTransferList(const TFileTransferList&) = delete;
  TFileTransferList& operator=(const TFileTransferList&) = delete;

  // The string-list part.
  int Count() const { return static_cast<int>(FItems.size()); }
  // The entry's name; raises std::out_of_range for an invalid index.
  std::string Strings(int Index) const;
  int IndexOf(std::string_view Name) const;  // case-insensitive; -1 if absent
  void Delete(int Index);
  void Clear();
  // Room for Count entries in all, when their number is known ahead.
  void Reserve(int Count);

  int AddItem(std::string_view AName, TFileType AType, std::string_view ASource, std::string_view ADest,
              TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize, int64_t AFSize, bool AComp, bool AZip,
              bool AEnc, bool ASel);
  int AddItem(std::string_view AName, TFileType AType, std::string_view ASource, std::string_view ADest,
              TDateTime ATmSt, int32_t AAttr);
  int AddAndSelectItem(std::string_view AName, TFileType AType, std::string_view ASource, std::string_view ADest,
                       TDateTime ATmSt, int32_t AAttr);
  // Appends a name without a record (readers then get NoItem).
  int Add(std::string_view AName);
  void UpdateIndex(int FIndex, int32_t AIndex);

  // The entry's source and destination; empty for invalid indices and
  // bare names.
  std::string Source(int Index) const;
  std::string Dest(int Index) const;
  // The name part of Dest; empty when Dest ends with a delimiter.
  std::string DestName(int Index) const;

  // Invalid indices and missing records read as the placeholder; writes to
  // them are ignored.
  TFileTransferInfo& GetFileTransferInfo(int Index) const;
  TFileType GetFileType(int Index) const;
  void SetFileType(int Index, TFileType ft);
  bool GetSelected(int Index) const;
  void SetSelected(int Index, bool sel);

  // The indexed properties.
  TFileTransferInfo& FileTransferInfo(int Index) const { return GetFileTransferInfo(Index); }
  TFileType FileType(int Index) const { return GetFileType(Index); }
  bool Selected(int Index) const { return GetSelected(Index); }

  TFileTransferInfo* NoItem() const { return FNoItem.get(); }

private:
  struct TTexts {
    std::string_view Name, Source, Dest;
  };
  TTexts Texts(int Index) const;
  TFileTransferInfo* Record(int Index) const;
  int Append(std::string_view Name, std::string_view Source, std::string_view Dest, TFileTransferInfo Info);

  std::vector<TFileTransferInfo> FItems;
  TNameBuffer FTexts;
  std::unique_ptr<TFileTransferInfo> FNoItem;
};
