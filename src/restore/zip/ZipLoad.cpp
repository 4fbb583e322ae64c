/*
 * Fills a file-transfer list with the entries of the zip archives found by a file pattern.
 * Passwords are asked for through a callback, and per-archive errors are collected instead of
 * stopping the load. Run takes the first matching archive and asks for a password first when that
 * archive's names are encrypted. It then lists that one archive, or walks the folder tree, where
 * each folder's archives add only their top-level files and the newest version of each name is
 * selected. The stored password is reused for every later archive.
 */
#include "restore/RestoreTranslate.h"
#include "restore/zip/ZipLoad.h"

#include "common/fs/DirListing.h"
#include "restore/RestoreTexts.h"
#include "restore/zip/ZipRead.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

#include <map>
#include <memory>

// Opens the archive with an empty password only to read its directory; KeyMode takes the mode of
// the first entry with encrypted names. Any failure gives false.
bool ZipHasEncryptedNames(const std::string& ZipName, int& KeyMode) {
  try {
    TZipRead zip(ZipName, "", 0, 0);
    zip.ReadDirectory();
    for (int i = 0; i < zip.Count(); ++i)
      if (const TPkHeader* h = zip.Header(i); h && (h->GpFlag & gpEncryptedName)) {
        KeyMode = h->EncMode;
        return true;
      }
  } catch (const Exception&) {
    // Unreadable archives are reported when they are loaded.
  }
  return false;
}

// True when at most ZipMaxCountedDirectories directory items are listed.
bool ZipShowCounts(const TFileTransferList& List) {
  int dirs = 0;
  for (int i = 0; i < List.Count(); ++i)
    if (IsDirEntryType(List.FileType(i), true)) ++dirs;
  return dirs <= ZipMaxCountedDirectories;
}

// Within each run of files between directory or root items, every file is deselected, and then per
// name only the one with the latest FTimeStamp is selected; ties keep the earlier one. For
// example, a.txt at index 3 stamped 10 and at index 7 stamped 12 leaves only 7 selected.
void SelectNewestVersions(TFileTransferList& List) {
  std::map<std::string, int> newest;
  auto flush = [&] {
    for (const auto& [name, index] : newest) List.SetSelected(index, true);
    newest.clear();
  };
  for (int i = 0; i < List.Count(); ++i) {
    const TFileType ft = List.FileType(i);
    if (IsDirEntryType(ft, true) || ft == ftRoot || ft == ftSubRoot) {
      flush();
      continue;
    }
    if (ft != ftFile) continue;
    List.SetSelected(i, false);
    auto [it, added] = newest.emplace(List.Strings(i), i);
    if (!added && List.FileTransferInfo(i).FTimeStamp > List.FileTransferInfo(it->second).FTimeStamp)
      it->second = i;
  }
  flush();
}

namespace {
const char* const TimeStampFile = "$TimeStamp.avu";

class TZipLoader {
public:
  TZipLoader(const TZipLoadSettings& Settings, TSecretBytes& Password, const TZipPasswordQuery& AskPassword,
             const TScanCallbacks& Callbacks, TFileTransferList& List)
      : FSettings(Settings), FPassword(Password), FAsk(AskPassword), FCallbacks(Callbacks), FList(List) {}

  TZipLoadResult Run();

private:
  std::unique_ptr<TZipRead> ReadArchive(const std::string& Path);
  bool Ask(const std::string& Prompt, bool AfterFailure);
  void AddArchiveEntry(const std::string& Name, const std::string& Path);
  int AddDirEntry(const std::string& DirPath);
  void AddFileEntry(const TZipRead& Zip, int Index, std::string_view Dest);
  void LoadSingle(const std::string& Path);
  bool LoadDirectory(const std::string& Dir, const std::string& Rel);

  const TZipLoadSettings& FSettings;
  TSecretBytes& FPassword;
  const TZipPasswordQuery& FAsk;
  const TScanCallbacks& FCallbacks;
  TFileTransferList& FList;
  TZipLoadResult FResult;
  std::string FBase, FPattern, FDirPattern;
};

// Returns false, keeping the old password, unless the answer is prOK; without a callback a default
// answer is used.
bool TZipLoader::Ask(const std::string& Prompt, bool AfterFailure) {
  TPasswordRequest request;
  request.Prompt = Prompt;
  request.FileName = FPattern;
  request.AfterFailure = AfterFailure;
  TPasswordAnswer answer = FAsk ? FAsk(request) : TPasswordAnswer();
  if (answer.Result != prOK) return false;
  FPassword = std::move(answer.Password);
  return true;
}

// Retries with each new password until the archive opens or the user refuses. Other failures go to
// FResult.Errors, preferring the system text, and null means the archive is skipped.
std::unique_ptr<TZipRead> TZipLoader::ReadArchive(const std::string& Path) {
  for (;;) {
    try {
      auto zip = std::make_unique<TZipRead>(Path, FPassword.Bytes(), FResult.KeyMode,
                                            static_cast<int>(FSettings.BufferSize));
      zip->ReadDirectory();
      return zip;
    } catch (const EZipError& e) {
      // An error whose low byte is 11 clears the stored password and asks again with the failure
      // flag set.
      if ((e.ZipError & 0xFF) == 11) {
        FPassword.Clear();
        if (Ask(SafeFormat(TrRestore("The password entered for\r\n%s\r\nis invalid! Please try again!"), {FPattern}), true))
          continue;
        // Refused: this archive is left out, the others still load.
        return nullptr;
      }
      FResult.Errors.push_back(Path + ": " + (e.SysErrorMsg.empty() ? e.what() : e.SysErrorMsg));
      return nullptr;
    } catch (const Exception& e) {
      FResult.Errors.push_back(Path + ": " + e.what());
      return nullptr;
    }
  }
}

void TZipLoader::AddArchiveEntry(const std::string& Name, const std::string& Path) {
  FList.AddItem(Name, ftZipName, Path, "", GetFileAge(Path), FileGetAttr(Path));
}

// Returns the new item's index so the folder can be marked empty later.
int TZipLoader::AddDirEntry(const std::string& DirPath) {
  const std::string name = std::string(".") + PathDelimiter() + DirPath;
  return FList.AddItem(name, ftDir, DirPath, DirPath, 0, 0, 0, 0, 0, false, false, false, true);
}

void TZipLoader::AddFileEntry(const TZipRead& Zip, int Index, std::string_view Dest) {
  const TPkHeader& h = *Zip.Header(Index);
  const std::string_view entry = Zip.EntryName(Index);
  FList.AddItem(ExtractFileName(entry), ftZipFile, entry, Dest, DosTimeToDateTime(h.TimeStamp), h.Attr, Index,
                h.USize, h.CSize, h.CompMethod != cmStored, false, (h.GpFlag & gpEncrypted) != 0, true);
  ++FResult.Files;
}

void TZipLoader::LoadSingle(const std::string& Path) {
  FList.AddItem(FPattern, ftRoot, FBase, "", 0, 0);
  // Taken before the archive item is added, so a failed read removes that item and all after it
  // while the root item stays.
  const int archive = FList.Count();
  AddArchiveEntry(std::string(".") + PathDelimiter(), Path);
  FCallbacks.ShowStatus(TrRestore("File: ") + FPattern);
  std::unique_ptr<TZipRead> zip = ReadArchive(Path);
  if (!zip) {
    while (FList.Count() > archive) FList.Delete(FList.Count() - 1);
    return;
  }
  // A file entry each, and a directory entry at most with each of them.
  FList.Reserve(FList.Count() + 2 * zip->Count());
  std::string lastDir;
  bool first = true;
  // A directory item is added whenever an entry's path differs from the previous one's, so a
  // folder met again after another gets a second item.
  for (int i = 0; i < zip->Count(); ++i) {
    if (zip->Header(i)->IsDir) continue;
    const std::string_view entry = zip->EntryName(i);
    const std::string dir = ExtractFilePath(entry);
    if (first || dir != lastDir) AddDirEntry(dir);
    first = false;
    lastDir = dir;
    AddFileEntry(*zip, i, entry);
  }
  FCallbacks.ShowCount(FResult.Files);
}

// Returns false only when the callbacks ask to stop, which unwinds the whole walk; reparse points
// count as done. Rel is the path below the base, empty at the top.
bool TZipLoader::LoadDirectory(const std::string& Dir, const std::string& Rel) {
  if (FCallbacks.Stop()) return false;
  if (IsReparsePoint(Dir)) return true;
  int dirEntry;
  if (Rel.empty()) {
    FList.AddItem(ShortenPath(FBase, 50), ftRoot, FBase, "", 0, 0);
    dirEntry = AddDirEntry("");
  } else {
    // Marks where the tree of a later directory starts while nothing has
    // been found above it.
    if (FResult.Files == 0) FList.AddItem(Rel, ftSubRoot, Dir, "", 0, 0);
    dirEntry = AddDirEntry(WithTrailingDelimiter(Rel));
  }
  FCallbacks.ShowStatus(TrRestore("Directory") + ": " + ShortenPath(Dir, 75));
  bool anyFile = false;
  // Only files matching the pattern with a zip extension are read, and the time-stamp file is
  // skipped; an unreadable archive loses its item.
  for (const TFindData& f : ListDirectory(Dir, FDirPattern)) {
    if (FCallbacks.Stop()) return false;
    if (IsDirectoryEntry(f) || f.Name == TimeStampFile) continue;
    const std::string path = JoinPath(Dir, f.Name);
    const int archive = FList.Count();
    AddArchiveEntry(f.Name, path);
    std::unique_ptr<TZipRead> zip = ReadArchive(path);
    if (!zip) {
      FList.Delete(archive);
      continue;
    }
    int added = 0;
    for (int i = 0; i < zip->Count(); ++i) {
      const std::string_view entry = zip->EntryName(i);
      // Only files of the archive's own directory belong to this folder.
      if (zip->Header(i)->IsDir || entry != ExtractFileName(entry)) continue;
      AddFileEntry(*zip, i, JoinPath(Rel, entry));
      ++added;
    }
    // Archives with no top-level file, and folders where no archive added one, are marked ftEmpty.
    if (added == 0) FList.SetFileType(archive, ftEmpty);
    anyFile = anyFile || added > 0;
  }
  if (!anyFile) FList.SetFileType(dirEntry, ftEmpty);
  FCallbacks.ShowCount(FResult.Files);
  for (const TFindData& sub : ListDirectory(Dir)) {
    if (!IsDirectoryEntry(sub) || IsLinkEntry(sub)) continue;
    if (!LoadDirectory(JoinPath(Dir, sub.Name), JoinPath(Rel, sub.Name))) return false;
  }
  return true;
}

TZipLoadResult TZipLoader::Run() {
  FPassword.Clear();
  FList.Clear();
  FBase = ExcludeTrailingPathDelimiter(ExtractFilePath(FSettings.Archive));
  FPattern = ExtractFileName(FSettings.Archive);
  FDirPattern = ReplaceExtension(FPattern, "zip");

  std::string first;
  // Only the first matching file is used, both for the encrypted-name check and as the archive
  // loaded in single mode.
  for (const TFindData& f : ListDirectory(FBase, FPattern))
    if (!IsDirectoryEntry(f)) {
      first = JoinPath(FBase, f.Name);
      break;
    }
  if (first.empty()) {
    FResult.Status = zlNoArchive;
    FResult.Message = SafeFormat(TrRestore("No matching zip archive found in\r\n%s"), {FBase});
    return FResult;
  }
  if (ZipHasEncryptedNames(first, FResult.KeyMode) &&
      !Ask(SafeFormat(TrRestore("The zip archive \"%s\" \r\nhas encrypted filenames and\r\nrequires a password to read the directory!"),
                      {FPattern}), false)) {
    FResult.Status = zlRefused;
    return FResult;
  }

  bool complete = true;
  if (FSettings.PerDirectory) {
    complete = LoadDirectory(FBase, "");
    // Selection runs only on a complete walk; a stopped walk clears the list.
    if (complete) SelectNewestVersions(FList);
  } else {
    LoadSingle(first);
  }
  if (!complete) {
    FResult.Status = zlStopped;
    FResult.Message = TrRestore("Canceled by user");
    FList.Clear();
  }
  return FResult;
}
}  // namespace

TZipLoadResult LoadZipArchives(const TZipLoadSettings& Settings, TSecretBytes& Password,
                               const TZipPasswordQuery& AskPassword, const TScanCallbacks& Callbacks,
                               TFileTransferList& List) {
  return TZipLoader(Settings, Password, AskPassword, Callbacks, List).Run();
}
