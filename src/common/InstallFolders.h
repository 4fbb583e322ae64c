#pragma once
// Where a program finds its data. Installed, it runs from <prefix>/bin and
// its data lie below <prefix>/share; run from the build folder, they lie
// beside it. The installed place is asked first, so that a tree unpacked
// anywhere works without knowing its prefix.
#include <string>
#include <vector>

// ProgramDir + "../share/", normalised, with a trailing '/'; empty when
// ProgramDir is empty.
std::string InstalledShareDir();

// The folders to look for data in, in this order: InstalledShareDir() +
// InstalledSub (which ends with '/' or is empty), then ProgramDir.
std::vector<std::string> DataFolders(const std::string& InstalledSub);
