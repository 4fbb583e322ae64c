/*
 * Collects every entry the finder returns for the mask and attributes, closes the finder, and
 * sorts by Name in plain string order, so case matters.
 */
#include "DirListing.h"

#include <algorithm>

std::vector<TFindData> ListDirectory(const std::string& dir, const std::string& mask, uint32_t attrMask,
                                     bool fileBits) {
  std::vector<TFindData> entries;
  TFindFile find;
  find.SetReadFileBits(fileBits);
  for (int rc = find.First(dir, mask, attrMask); rc == 0; rc = find.Next()) entries.push_back(find.Data());
  find.Close();
  std::sort(entries.begin(), entries.end(),
            [](const TFindData& a, const TFindData& b) { return a.Name < b.Name; });
  return entries;
}
