// The platform's answers behind volume paths and volume placeholders.
#include "common/fs/PathUtils.h"
#include "common/fs/VolumePaths.h"
#include "platform/Volumes.h"

#include <filesystem>

namespace {

// The mount point of the file system holding path: the longest mount point
// that contains it (the path need not exist).
std::string MountPointOfPath(const std::string& path) {
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  std::string best;
  for (const TMountInfo& m : MountedVolumes()) {
    if (m.MountPoint.size() > best.size() && (m.MountPoint == "/" || IsSubPath(m.MountPoint, normal)))
      best = m.MountPoint;
  }
  return best;
}

}  // namespace

TVolumeServices& VolumeServices() {
  static TVolumeServices services{
      [](const std::string& label) { return MountPointOfLabel(label); },
      [](const std::string& path) { return VolumeLabelOfPath(path); },
      [](const std::string& path) { return IsLocalPath(path) || IsRemovablePath(path); },
      [](const std::string& path) { return MountPointOfPath(path); },
  };
  return services;
}
