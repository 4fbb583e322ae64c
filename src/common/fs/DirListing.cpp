#include "common/fs/DirListing.h"

#include "common/fs/WinError.h"

#include <algorithm>

std::vector<TFindData> ListDirectory(const std::string& dir, const std::string& mask, uint32_t attrMask,
                                     bool fileBits, int* error) {
  std::vector<TFindData> entries;
  TFindFile find;
  find.SetReadFileBits(fileBits);
  int rc = find.First(dir, mask, attrMask);
  for (; rc == 0; rc = find.Next()) entries.push_back(find.Data());
  find.Close();
  if (error) *error = rc == ERROR_FILE_NOT_FOUND || rc == ERROR_NO_MORE_FILES ? 0 : rc;
  std::sort(entries.begin(), entries.end(),
            [](const TFindData& a, const TFindData& b) { return a.Name < b.Name; });
  return entries;
}
