/*
 * Derives the data folders from ProgramDir: first the share folder beside the program's parent
 * folder, then the program folder itself.
 */
#include "common/InstallFolders.h"

#include "common/ProcessValues.h"

#include <filesystem>

std::string InstalledShareDir() {
  if (ProgramDir.empty()) return {};
  // Example: ProgramDir "/usr/bin/" gives "/usr/share/".
  std::string dir = (std::filesystem::path(ProgramDir) / "../share/").lexically_normal().string();
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::vector<std::string> DataFolders(const std::string& InstalledSub) {
  std::vector<std::string> folders;
  const std::string share = InstalledShareDir();
  if (!share.empty()) folders.push_back(share + InstalledSub);
  folders.push_back(ProgramDir);
  return folders;
}
