/*
 * Implements the transfer list as a vector of compact records plus one TNameBuffer that holds
 * every entry's texts. Append writes the source string, a flag count, and the optional destination
 * and name into the buffer, then stores the source's 48-bit offset in the record. Texts walks the
 * same layout back into string_views that point into the buffer. Every accessor goes through
 * Record, which returns null for out-of-range indices and for bare names from Add; readers then
 * get the FNoItem placeholder or empty strings, and setters do nothing.
 */
#include "restore/zip/AvFileList.h"

#include "common/base/StrUtils.h"

#include <algorithm>
#include <stdexcept>

// The record holds only numbers and flags, and the offset of its texts is split into a 32-bit and
// a 16-bit field; this bound keeps the record within 40 bytes.
static_assert(sizeof(TFileTransferInfo) <= 40, "a record of a transfer list stays small");

// ftZipFile is folded into ftFile with FromZip set, so the stored type never holds ftZipFile.
// FRecord true marks a real record, unlike the default-constructed one that Add uses.
TFileTransferInfo::TFileTransferInfo(TFileType AType, TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize,
                                     int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel)
    : FTimeStamp(ATmSt),
      USize(AUSize),
      FSize(AFSize),
      DirIndex(AIndex),
      FAttr(AAttr),
      FType(AType == ftZipFile ? ftFile : AType),
      IsSelected(ASel),
      Compressed(AComp),
      ZipCompressed(AZip),
      Encrypted(AEnc),
      FromZip(AType == ftZipFile),
      FRecord(true) {}

// The placeholder handed out for invalid indices and bare names has type ftNone, zero sizes and no
// flags, and carries the list's creation time as its stamp.
TFileTransferList::TFileTransferList()
    : FNoItem(std::make_unique<TFileTransferInfo>(ftNone, NowDateTime(), 0, 0, 0, 0, false, false, false, false)) {}

TFileTransferList::~TFileTransferList() = default;

// This is a linear scan over the names read from the buffer, and the first match wins when names
// repeat. Bare names are included, since Texts reads every entry.
int TFileTransferList::IndexOf(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Texts(i).Name, Name)) return i;
  return -1;
}

// Only the record is removed, and its texts stay in FTexts. The other records keep their offsets,
// so they still read correctly.
void TFileTransferList::Delete(int Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TFileTransferList::Clear() {
  // Swapping with an empty vector also releases the capacity, which clear alone would keep.
  std::vector<TFileTransferInfo>().swap(FItems);
  FTexts.Clear();
}

void TFileTransferList::Reserve(int Count) { FItems.reserve(static_cast<size_t>(std::max(Count, 0))); }

// The texts of an entry, from its position: the source, then one count
// that tells where the others are: bit 0 set, the destination follows
// (else it is the source); bit 1 set, the name follows (else the rest of
// the count is the length of the source's tail that is the name, the
// usual case of a file); then the destination and the name as flagged.
int TFileTransferList::Append(std::string_view Name, std::string_view Source, std::string_view Dest,
                              TFileTransferInfo Info) {
  // Example: Name "b.txt" with Source "C:\x\b.txt" and an equal Dest. The name is the source's
  // 5-byte tail, so the count is 5<<2 = 20 with bits 0 and 1 clear. Only the source string and
  // this one count are written.
  const uint64_t pos = FTexts.AppendString(Source);
  if (pos >> 48) throw std::length_error("TFileTransferList: texts beyond 256 TiB");
  Info.FTextsLow = static_cast<uint32_t>(pos);
  Info.FTextsHigh = static_cast<uint16_t>(pos >> 32);
  const bool ownDest = Dest != Source;
  // The size test comes first, so substr never gets a start beyond the source. An empty name
  // matches any source's empty tail and is stored as a tail of length 0.
  const bool ownName = Source.size() < Name.size() || Source.substr(Source.size() - Name.size()) != Name;
  FTexts.AppendCount((ownName ? 2 : static_cast<uint64_t>(Name.size()) << 2) | (ownDest ? 1 : 0));
  if (ownDest) FTexts.AppendString(Dest);
  if (ownName) FTexts.AppendString(Name);
  // The record is pushed only after its texts, so a throw from the buffer or the length check
  // leaves Count unchanged.
  FItems.push_back(Info);
  return Count() - 1;
}

TFileTransferList::TTexts TFileTransferList::Texts(int Index) const {
  TTexts t;
  const TFileTransferInfo& r = FItems[Index];
  // This rebuilds the 48-bit offset that Append split into FTextsLow and FTextsHigh.
  size_t pos = static_cast<size_t>(r.FTextsLow) | static_cast<size_t>(r.FTextsHigh) << 32;
  t.Source = FTexts.ReadString(pos);
  const uint64_t form = FTexts.ReadCount(pos);
  t.Dest = form & 1 ? FTexts.ReadString(pos) : t.Source;
  // Without bit 1, the name is the last form>>2 bytes of the source; for example, form 20 gives
  // the last 5 bytes.
  t.Name = form & 2 ? FTexts.ReadString(pos) : t.Source.substr(t.Source.size() - (form >> 2));
  return t;
}

// Unlike Source and Dest, only the range is checked, not Record, so bare names from Add are
// returned as well.
std::string TFileTransferList::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("TFileTransferList::Strings");
  return std::string(Texts(Index).Name);
}

std::string TFileTransferList::Source(int Index) const {
  return Record(Index) ? std::string(Texts(Index).Source) : std::string();
}

std::string TFileTransferList::Dest(int Index) const {
  return Record(Index) ? std::string(Texts(Index).Dest) : std::string();
}

// For "dir\sub/f.txt" the last of '/', '\\' or ':' is the '/', which gives "f.txt". A destination
// with none of them is returned whole.
std::string TFileTransferList::DestName(int Index) const {
  if (!Record(Index)) return {};
  // Destinations inside archives may carry either delimiter.
  const std::string_view dest = Texts(Index).Dest;
  const size_t p = dest.find_last_of("/\\:");
  return std::string(p == std::string_view::npos ? dest : dest.substr(p + 1));
}

// The source and destination are empty, so the name is written as its own string whenever it is
// not empty. The default record has FRecord false, so Record treats the entry as a bare name.
int TFileTransferList::Add(std::string_view AName) { return Append(AName, "", "", TFileTransferInfo()); }

int TFileTransferList::AddItem(std::string_view AName, TFileType AType, std::string_view ASource,
                               std::string_view ADest, TDateTime ATmSt, int32_t AAttr, int32_t AIndex, int64_t AUSize,
                               int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel) {
  return Append(AName, ASource, ADest,
                TFileTransferInfo(AType, ATmSt, AAttr, AIndex, AUSize, AFSize, AComp, AZip, AEnc, ASel));
}

int TFileTransferList::AddItem(std::string_view AName, TFileType AType, std::string_view ASource,
                               std::string_view ADest, TDateTime ATmSt, int32_t AAttr) {
  return AddItem(AName, AType, ASource, ADest, ATmSt, AAttr, 0, 0, 0, false, false, false, false);
}

int TFileTransferList::AddAndSelectItem(std::string_view AName, TFileType AType, std::string_view ASource,
                                        std::string_view ADest, TDateTime ATmSt, int32_t AAttr) {
  return AddItem(AName, AType, ASource, ADest, ATmSt, AAttr, 0, 0, 0, false, false, false, true);
}

// This is the single gate for all readers and setters below.
TFileTransferInfo* TFileTransferList::Record(int Index) const {
  if (Index < 0 || Index >= Count() || !FItems[Index].FRecord) return nullptr;
  // The list hands out its records for reading and for the setters below.
  return const_cast<TFileTransferInfo*>(&FItems[Index]);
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
