#pragma once
// Mounted file systems, their labels and what kind of storage holds a path.
#include <string>
#include <vector>

struct TMountInfo {
  std::string Device;      // mount source as listed ("/dev/sdb1", "server:/export")
  std::string MountPoint;  // where it is mounted
  std::string FsType;      // "ext4", "vfat", "nfs4", "fuse.sshfs", ...
  std::string Label;       // file-system label, empty when it has none
  std::string Root;        // folder of the file system mounted there ("/" for all of it)
  unsigned Major = 0, Minor = 0;  // device number (0:0 when unknown)
};

// Where the tables come from. The defaults are the live system; tests point
// them at fake copies.
struct TVolumeSources {
  std::string MountTable = "/proc/self/mountinfo";  // mountinfo or mounts format
  std::string ByLabelDir = "/dev/disk/by-label";
  std::string SysDir = "/sys";
};

// In table order. The live table falls back to /proc/mounts.
std::vector<TMountInfo> MountedVolumes();
std::vector<TMountInfo> MountedVolumes(const TVolumeSources& src);

// Mount point of the first file system whose label equals label (trimmed,
// compared without regard to case); a mount of the whole file system is
// preferred over a mount of one of its folders. Empty when none.
std::string MountPointOfLabel(const std::string& label);
std::string MountPointOfLabel(const std::string& label, const TVolumeSources& src);

// Label of the file system holding path (which need not exist yet); empty
// when it has none.
std::string VolumeLabelOfPath(const std::string& path);
std::string VolumeLabelOfPath(const std::string& path, const TVolumeSources& src);

// False for paths on network file systems (NFS, SMB, SSHFS, 9p, ...) and for
// paths whose file system cannot be found.
bool IsLocalPath(const std::string& path);
bool IsLocalPath(const std::string& path, const TVolumeSources& src);

// The block device behind path's file system is removable or attached by USB.
bool IsRemovablePath(const std::string& path);
bool IsRemovablePath(const std::string& path, const TVolumeSources& src);

// Decodes the \xNN escapes udev writes into /dev/disk/by-label names.
std::string DecodeUdevName(const std::string& name);
