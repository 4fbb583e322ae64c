#pragma once
// The folders of destination files below the restore's target. A symbolic
// link among them is followed only when it belongs to the user running the
// restore and was not made by this run (a link from an archive must not
// carry later entries out of the target); any other link refuses the file.
// Checked folders are remembered, so a folder of many files costs one
// lookup.
#include <string>
#include <vector>
#include <sys/types.h>
#include <unordered_set>

enum TDirResult { drOk, drFailed, drForeignLink };

// ForceDirectories that adds each folder it made to Made (no link checks).
bool ForceDirectoriesRecorded(const std::string& Dir, std::vector<std::string>& Made);

class TDestinationDirs {
public:
  // Root: the target folder (with or without a trailing delimiter); the
  // user's own choice, so its own path is not checked.
  explicit TDestinationDirs(const std::string& Root);

  // Makes Dir and the folders above it up to Root (new ones get the
  // default mode). drForeignLink names the refused link in Link; drFailed
  // leaves errno set. A Dir outside Root is only created.
  TDirResult Make(const std::string& Dir, std::string& Link, bool* Created = nullptr,
                  std::vector<std::string>* Made = nullptr);
  // A link this run made at Path: never followed afterwards.
  void LinkMade(const std::string& Path);

private:
  std::string FRoot;  // without a trailing delimiter
  uid_t FUser;
  std::unordered_set<std::string> FChecked;
  std::unordered_set<std::string> FOwnLinks;
};
