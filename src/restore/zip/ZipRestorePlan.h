#pragma once
// Which zip entries a restore takes: the checked entries of the zip page's
// transfer list, and the entries of an archive used as a source folder on
// the directory page (".../backup.zip" or ".../backup.zip/dir"). Names that
// would leave the destination are marked, never joined.
#include "restore/zip/AvFileList.h"
#include "restore/zip/ZipRead.h"
#include "common/TextFilter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TZipStepKind {
  zsOpenArchive,  // close the previous reader, open Path and read its directory
  zsCreateDir,    // create Path when missing
  zsExtract,      // extract entry DirIndex of the open archive to Path
  zsUnsafe,       // the entry's name leaves the destination: fails, nothing written
  zsCollision,    // an earlier checked entry goes to the same Path: fails, nothing written
};

struct TZipRestoreStep {
  TZipStepKind Kind = zsExtract;
  int ListIndex = -1;  // the transfer-list entry
  int DirIndex = -1;   // zsExtract: the entry's index in its archive
  std::string Path;    // archive (zsOpenArchive) or destination
};

// Walks a plan by position, making each item when it is reached.
template <typename Plan, typename Item>
class TPlanIterator {
public:
  TPlanIterator(const Plan& APlan, size_t Pos) : FPlan(&APlan), FPos(Pos) {}
  Item operator*() const { return (*FPlan)[FPos]; }
  TPlanIterator& operator++() {
    ++FPos;
    return *this;
  }
  bool operator!=(const TPlanIterator& Other) const { return FPos != Other.FPos; }

private:
  const Plan* FPlan;
  size_t FPos;
};

// The zip page's restore in list order: every archive entry, checked
// directory entries (and checked empty ones with EmptyDirs), checked files;
// destinations are Target joined with the entries' destinations. Two
// entries whose names come out alike never share a destination: the later
// ones are marked (here and in the plans below). The steps keep positions
// in the list (which must outlive them and stay as it is) and make their
// paths when they are reached.
class TZipRestoreSteps {
public:
  using Iterator = TPlanIterator<TZipRestoreSteps, TZipRestoreStep>;
  size_t size() const { return FPicks.size(); }
  bool empty() const { return FPicks.empty(); }
  TZipRestoreStep operator[](size_t Pos) const;
  TZipRestoreStep back() const { return (*this)[FPicks.size() - 1]; }
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, FPicks.size()}; }

private:
  friend TZipRestoreSteps PlanZipRestore(const TFileTransferList&, const std::string&, bool);
  struct TPick {
    int32_t ListIndex;
    TZipStepKind Kind;
  };
  const TFileTransferList* FList = nullptr;
  std::string FTarget;
  std::vector<TPick> FPicks;
};

TZipRestoreSteps PlanZipRestore(const TFileTransferList& List, const std::string& Target, bool EmptyDirs);

// One entry of an archive used as a source folder.
struct TZipSourceItem {
  int Index = -1;         // in the archive directory; -1: not in the archive (code 14)
  std::string EntryPath;  // path inside the archive
  std::string Dest;       // Target joined with EntryPath; empty when unsafe
  bool Unsafe = false;
  bool Collision = false;  // an earlier item has the same Dest
};

struct TZipSourcePlan;

// The entries of one archive that a plan takes, in directory order. They
// are kept as indices into the reader's directory (which must outlive
// them); each entry's paths are made when it is reached, so a plan of a
// few hundred thousand entries holds no strings of its own.
class TZipSourceItems {
public:
  using Iterator = TPlanIterator<TZipSourceItems, TZipSourceItem>;
  size_t size() const { return FPicks.size(); }
  bool empty() const { return FPicks.empty(); }
  TZipSourceItem operator[](size_t Pos) const;
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, FPicks.size()}; }

private:
  friend TZipSourcePlan PlanZipSourceDirectory(const TZipRead&, const std::string&, const TTextFilter&,
                                               const std::string&);
  struct TPick {
    int32_t Index;
    bool Unsafe;
    bool Collision;
  };
  const TZipRead* FZip = nullptr;
  std::string FTarget;
  bool FFolders = false;  // directory entries: paths without a trailing delimiter
  std::vector<TPick> FPicks;
};

struct TZipSourcePlan {
  TZipSourceItems Files;  // in directory order
  TZipSourceItems Dirs;   // directory entries under the inner folder
  int Found = 0;
};

// Whether EntryPath lies in the folder Inner of the archive ("" is the
// whole archive); whole path components that compare exactly, as file
// names do on Linux. The one rule for everything that takes a folder of an
// archive.
bool InZipFolder(std::string_view EntryPath, std::string_view Inner);

// "whole directory" from an archive: files below Inner whose file name
// passes Filter, and the directory entries below Inner.
TZipSourcePlan PlanZipSourceDirectory(const TZipRead& Zip, const std::string& Inner, const TTextFilter& Filter,
                                      const std::string& Target);
// "selected files" from an archive: each name (relative to Inner) looked up
// in the archive directory.
std::vector<TZipSourceItem> PlanZipSourceSelection(const TZipRead& Zip, const std::string& Inner,
                                                   const std::vector<std::string>& Names, const std::string& Target);
