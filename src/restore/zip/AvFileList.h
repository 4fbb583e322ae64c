#pragma once
// The restore program's catalogue of what can be picked from zip archives:
// an ordered list of named entries, each owning one TFileTransferInfo.
#include "common/fs/FileTimes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Numeric values are the positions; ftZipFile is only an input of the
// constructors and never stored.
enum TFileType {
  ftRoot, ftZipName, ftDir, ftFile, ftZipFile, ftDirUp, ftEmpty, ftTarget, ftLink, ftSubRoot,
  ftError, ftNone
};

inline bool IsFileEntryType(TFileType ft) { return ft == ftFile || ft == ftLink; }
inline bool IsDirEntryType(TFileType ft, bool WithEmpty) {
  return ft == ftDir || (WithEmpty && ft == ftEmpty);
}

using TIndexArray = std::vector<int32_t>;

class TFileTransferInfo {
public:
  TFileTransferInfo(TFileType AType, const std::string& ASource, const std::string& ADest,
                    TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize, int64_t AFSize,
                    bool AComp, bool AZip, bool AEnc, bool ASel);
  TFileTransferInfo(TFileType AType, const std::string& ASource, const std::string& ADest,
                    TDateTime ATmSt, int64_t AFSize, int32_t AAttr);
  virtual ~TFileTransferInfo() = default;

  TFileType FType = ftNone;
  bool IsSelected = false;
  bool Compressed = false;
  bool ZipCompressed = false;
  bool Encrypted = false;
  bool FromZip = false;
  std::string FName;  // name part of FDest; empty when FDest ends with a delimiter
  std::string FSource;
  std::string FDest;
  TDateTime FTimeStamp = 0;
  int32_t DirIndex = 0;
  int32_t FAttr = 0;
  int64_t USize = 0;
  int64_t FSize = 0;
};

class TFileTransferList {
public:
  TFileTransferList();
  ~TFileTransferList();
  TFileTransferList(const TFileTransferList&) = delete;
  TFileTransferList& operator=(const TFileTransferList&) = delete;

  // The string-list part.
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int Index) const { return FItems.at(Index).first; }
  int IndexOf(const std::string& Name) const;  // case-insensitive; -1 if absent
  void Delete(int Index);
  void Clear();

  int AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
              const std::string& ADest, TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize,
              int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel);
  int AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
              const std::string& ADest, TDateTime ATmSt, int32_t AAttr);
  int AddAndSelectItem(const std::string& AName, TFileType AType, const std::string& ASource,
                       const std::string& ADest, TDateTime ATmSt, int32_t AAttr);
  // Appends a name without a record (readers then get NoItem).
  int Add(const std::string& AName);
  void UpdateIndex(int FIndex, int32_t AIndex);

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
  TFileTransferInfo* Record(int Index) const;
  int Append(const std::string& Name, std::unique_ptr<TFileTransferInfo> Info);

  std::vector<std::pair<std::string, std::unique_ptr<TFileTransferInfo>>> FItems;
  std::unique_ptr<TFileTransferInfo> FNoItem;
};
