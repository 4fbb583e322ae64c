#include "restore/zip/AvFileList.h"

#include "common/base/StrUtils.h"

namespace {

// Destinations inside archives may carry either delimiter.
std::string NamePart(const std::string& Dest) {
  size_t p = Dest.find_last_of("/\\:");
  return p == std::string::npos ? Dest : Dest.substr(p + 1);
}

}  // namespace

TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::string& ASource,
                                     const std::string& ADest, TDateTime ATmSt, int32_t AAttr,
                                     int32_t AIndex, int64_t AUSize, int64_t AFSize, bool AComp,
                                     bool AZip, bool AEnc, bool ASel)
    : FType(AType == ftZipFile ? ftFile : AType),
      IsSelected(ASel),
      Compressed(AComp),
      ZipCompressed(AZip),
      Encrypted(AEnc),
      FromZip(AType == ftZipFile),
      FName(NamePart(ADest)),
      FSource(ASource),
      FDest(ADest),
      FTimeStamp(ATmSt),
      DirIndex(AIndex),
      FAttr(AAttr),
      USize(AUSize),
      FSize(AFSize) {}

TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::string& ASource,
                                     const std::string& ADest, TDateTime ATmSt, int64_t AFSize,
                                     int32_t AAttr)
    : TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, AFSize, false, false, false,
                        false) {}

TFileTransferList::TFileTransferList()
    : FNoItem(std::make_unique<TFileTransferInfo>(ftNone, "", "", NowDateTime(), 0, 0)) {}

TFileTransferList::~TFileTransferList() {
  FNoItem.reset();
  Clear();
}

int TFileTransferList::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].first, Name)) return static_cast<int>(i);
  return -1;
}

void TFileTransferList::Delete(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TFileTransferList::Clear() { FItems.clear(); }

int TFileTransferList::Append(const std::string& Name, std::unique_ptr<TFileTransferInfo> Info) {
  FItems.emplace_back(Name, std::move(Info));
  return Count() - 1;
}

int TFileTransferList::Add(const std::string& AName) { return Append(AName, nullptr); }

int TFileTransferList::AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
                               const std::string& ADest, TDateTime ATmSt, int32_t AAttr,
                               int32_t AIndex, int64_t AUSize, int64_t AFSize, bool AComp, bool AZip,
                               bool AEnc, bool ASel) {
  return Append(AName, std::make_unique<TFileTransferInfo>(AType, ASource, ADest, ATmSt, AAttr, AIndex,
                                                           AUSize, AFSize, AComp, AZip, AEnc, ASel));
}

int TFileTransferList::AddItem(const std::string& AName, TFileType AType, const std::string& ASource,
                               const std::string& ADest, TDateTime ATmSt, int32_t AAttr) {
  return Append(AName, std::make_unique<TFileTransferInfo>(AType, ASource, ADest, ATmSt, 0, AAttr));
}

int TFileTransferList::AddAndSelectItem(const std::string& AName, TFileType AType,
                                        const std::string& ASource, const std::string& ADest,
                                        TDateTime ATmSt, int32_t AAttr) {
  return AddItem(AName, AType, ASource, ADest, ATmSt, AAttr, 0, 0, 0, false, false, false, true);
}

TFileTransferInfo* TFileTransferList::Record(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[Index].second.get();
}

void TFileTransferList::UpdateIndex(int FIndex, int32_t AIndex) {
  if (TFileTransferInfo* r = Record(FIndex)) r->DirIndex = AIndex;
}

TFileTransferInfo& TFileTransferList::GetFileTransferInfo(int Index) const {
  TFileTransferInfo* r = Record(Index);
  return r ? *r : *FNoItem;
}

TFileType TFileTransferList::GetFileType(int Index) const {
  TFileTransferInfo* r = Record(Index);
  return r ? r->FType : ftNone;
}

void TFileTransferList::SetFileType(int Index, TFileType ft) {
  if (TFileTransferInfo* r = Record(Index)) r->FType = ft;
}

bool TFileTransferList::GetSelected(int Index) const {
  TFileTransferInfo* r = Record(Index);
  return r && r->IsSelected;
}

void TFileTransferList::SetSelected(int Index, bool sel) {
  if (TFileTransferInfo* r = Record(Index)) r->IsSelected = sel;
}
