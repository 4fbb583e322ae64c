/*
 * Reads the kernel's mount table, parses each line in either the mountinfo form or the short
 * /proc/mounts form into a TMountInfo, then attaches labels by matching each mount's device
 * against the links of a by-label folder. The public queries all start from MountedVolumes. They
 * find the mount holding a path by its longest mount point, then look at that mount's label, its
 * file system type, or its sysfs block folder to judge removability. The one-argument forms use
 * LiveSources, and no state is kept between calls.
 */
#include "platform/Volumes.h"

#include "common/base/StrUtils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Mount tables escape blank, tab, newline and backslash as \ooo.
std::string UnescapeOctal(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    auto oct = [&](size_t k, char max) { return s[k] >= '0' && s[k] <= max; };
    // A backslash becomes one byte only when three octal digits follow and the first is at most 3,
    // which keeps the value within 0..255. For example "\040" yields a blank and skips four
    // characters, while a lone or too-short backslash is copied as it stands.
    if (s[i] == '\\' && s.size() - i >= 4 && oct(i + 1, '3') && oct(i + 2, '7') && oct(i + 3, '7')) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// Lines in /proc/self/mountinfo form ("id parent maj:min root mountpoint
// options [optional...] - fstype source superoptions") or /proc/mounts form
// ("source mountpoint fstype options dump pass").
std::vector<TMountInfo> ParseMountTable(const std::string& text) {
  std::vector<TMountInfo> result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream words(line);
    for (std::string w; words >> w;) f.push_back(w);
    // Lines of fewer than three words cannot hold even the short form and are dropped.
    if (f.size() < 3) continue;
    TMountInfo m;
    auto sep = std::find(f.begin(), f.end(), "-");
    // The long form is taken only when the line has at least ten words and the first lone "-" sits
    // at index 6 or later with two words after it; every other line is read in the short form.
    if (f.size() >= 10 && sep != f.end() && sep - f.begin() >= 6 && f.end() - sep >= 3) {
      unsigned maj = 0, min = 0;
      // A device field that does not scan as two numbers leaves Major and Minor as constructed.
      if (sscanf(f[2].c_str(), "%u:%u", &maj, &min) == 2) {
        m.Major = maj;
        m.Minor = min;
      }
      m.Root = UnescapeOctal(f[3]);
      m.MountPoint = UnescapeOctal(f[4]);
      m.FsType = UnescapeOctal(*(sep + 1));
      m.Device = UnescapeOctal(*(sep + 2));
    } else {
      m.Device = UnescapeOctal(f[0]);
      m.MountPoint = UnescapeOctal(f[1]);
      m.FsType = UnescapeOctal(f[2]);
      // The short form has no root field, so each of its mounts counts as a mount of the whole
      // file system.
      m.Root = "/";
    }
    // Mount points not starting with "/" are skipped, so later lookups compare absolute paths
    // only.
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    result.push_back(std::move(m));
  }
  return result;
}

struct TLabelLink {
  std::string Label;
  std::string Target;  // canonical device node
  dev_t Rdev = 0;      // its device number when it is a block device
};

// Entries whose target cannot be resolved are skipped, and an iteration error (a missing folder
// included) ends the list quietly. Rdev stays 0 for targets that are not block devices, which
// turns off the number match in AssignLabels.
std::vector<TLabelLink> ReadLabelLinks(const std::string& dir) {
  std::vector<TLabelLink> links;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    TLabelLink l;
    l.Label = DecodeUdevName(it->path().filename().string());
    std::error_code ec2;
    fs::path target = fs::canonical(it->path(), ec2);
    if (ec2) continue;
    l.Target = target.string();
    struct stat st{};
    if (stat(l.Target.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) l.Rdev = st.st_rdev;
    links.push_back(std::move(l));
  }
  return links;
}

void AssignLabels(std::vector<TMountInfo>& mounts, const std::string& byLabelDir) {
  auto links = ReadLabelLinks(byLabelDir);
  // Without any label link the mounts keep their labels untouched.
  if (links.empty()) return;
  for (auto& m : mounts) {
    std::string dev;
    // Only a device given as an absolute path can match by name. It is compared in canonical form,
    // or as raw text when resolution fails, so a symlinked node still meets the canonical link
    // targets.
    if (!m.Device.empty() && m.Device[0] == '/') {
      std::error_code ec;
      fs::path c = fs::canonical(m.Device, ec);
      dev = ec ? m.Device : c.string();
    }
    const dev_t num = makedev(m.Major, m.Minor);
    for (const auto& l : links) {
      // The first link whose target is the mount's device node, or whose block number equals its
      // major:minor, gives the label. The number test needs a nonzero major, so anonymous devices
      // never match by number.
      if ((!dev.empty() && dev == l.Target) || (l.Rdev != 0 && m.Major != 0 && l.Rdev == num)) {
        m.Label = l.Label;
        break;
      }
    }
  }
}

TVolumeSources LiveSources() {
  TVolumeSources src;
  // When the configured table cannot be read, the short-form /proc/mounts is used instead.
  if (access(src.MountTable.c_str(), R_OK) != 0) src.MountTable = "/proc/mounts";
  return src;
}

bool IsUnder(const std::string& path, const std::string& mountPoint) {
  // Root holds every path; any other mount point must be followed by a separator or the end, so
  // "/mnt/a" is under "/mnt" but "/mntx" is not.
  if (mountPoint == "/") return true;
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The mount holding path: the longest matching mount point, the later of
// two equal ones (it hides the earlier).
const TMountInfo* MountOfPath(const std::string& path, const std::vector<TMountInfo>& mounts) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  // The path is made absolute against the current folder and the symlinks of its existing part are
  // resolved, with the lexically normalized form used if that fails; trailing slashes are dropped
  // so "/mnt/" compares like "/mnt".
  fs::path abs = fs::absolute(path, ec);
  if (ec) return nullptr;
  fs::path canon = fs::weakly_canonical(abs, ec);
  std::string p = (ec ? abs.lexically_normal() : canon).string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const TMountInfo* best = nullptr;
  for (const auto& m : mounts) {
    std::string mp = m.MountPoint;
    while (mp.size() > 1 && mp.back() == '/') mp.pop_back();
    // With ">=" a later mount point of the same length replaces an earlier one.
    if (IsUnder(p, mp) && (!best || mp.size() >= best->MountPoint.size())) best = &m;
  }
  return best;
}

bool IsNetworkFsType(const std::string& type) {
  static constexpr std::array<std::string_view, 22> kNetwork = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs", "ceph", "fuse.ceph",
      "glusterfs", "fuse.glusterfs", "lustre", "ncpfs", "coda", "davfs", "fuse.davfs2", "fuse.rclone",
      "fuse.s3fs", "fuse.curlftpfs", "beegfs"};
  // Only exact names count, so any FUSE type missing from the list is treated as local.
  return std::find(kNetwork.begin(), kNetwork.end(), type) != kNetwork.end();
}

std::string ReadTrimmed(const fs::path& file) {
  std::string text;
  if (!ReadWholeFile(file.string(), text)) return {};
  return Trim(text);
}

// A sysfs block device folder: removable flag, USB in its device path, or a
// partition of / a mapping over (dm, md) such a device.
bool IsRemovableBlockDir(const fs::path& sysRoot, const fs::path& dir, int depth) {
  // The depth limit ends the slave walk after a few levels, so a cycle or a deep stack of mappings
  // yields false.
  if (depth > 4) return false;
  // The path relative to the sysfs root is prefixed with "/" so that a component starting with
  // "usb" is found even in first place, e.g. ".../usb1/..." returns true at once.
  if (("/" + dir.lexically_relative(sysRoot).string()).find("/usb") != std::string::npos) return true;
  std::error_code ec;
  // For a partition the removable flag is read from its parent disk folder, where sysfs keeps it.
  fs::path disk = fs::exists(dir / "partition", ec) ? dir.parent_path() : dir;
  if (ReadTrimmed(disk / "removable") == "1") return true;
  // Each slave is a device below a dm or md mapping; one removable slave makes the whole mapping
  // removable.
  for (fs::directory_iterator it(dir / "slaves", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    fs::path slave = fs::canonical(it->path(), ec2);
    if (!ec2 && IsRemovableBlockDir(sysRoot, slave, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::string DecodeUdevName(const std::string& name) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Only "\x" followed by two hex digits of either case turns into one byte, e.g. "\x20" into a
    // blank; anything else is copied unchanged.
    if (name[i] == '\\' && name.size() - i >= 4 && name[i + 1] == 'x' &&
        hex(name[i + 2]) >= 0 && hex(name[i + 3]) >= 0) {
      out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::vector<TMountInfo> MountedVolumes(const TVolumeSources& src) {
  std::string text;
  // An unreadable table yields an empty list, which makes each query below report that no mount
  // was found.
  if (!ReadWholeFile(src.MountTable, text)) return {};
  auto mounts = ParseMountTable(text);
  AssignLabels(mounts, src.ByLabelDir);
  return mounts;
}

std::vector<TMountInfo> MountedVolumes() { return MountedVolumes(LiveSources()); }

std::string MountPointOfLabel(const std::string& label, const TVolumeSources& src) {
  const std::string wanted = Trim(label);
  if (wanted.empty()) return {};
  // A mount of the file system's root is returned at once. Otherwise the first mount of one of its
  // folders is the answer, or "" when no label matches. Both labels are trimmed before SameText
  // compares them.
  std::string partial;  // a mount of one folder of the file system
  for (const auto& m : MountedVolumes(src)) {
    if (!SameText(Trim(m.Label), wanted)) continue;
    if (m.Root == "/") return m.MountPoint;
    if (partial.empty()) partial = m.MountPoint;
  }
  return partial;
}

std::string MountPointOfLabel(const std::string& label) { return MountPointOfLabel(label, LiveSources()); }

std::string VolumeLabelOfPath(const std::string& path, const TVolumeSources& src) {
  // Each query reads and parses the mount table afresh, so results follow mounts made since the
  // last call.
  auto mounts = MountedVolumes(src);
  const TMountInfo* m = MountOfPath(path, mounts);
  return m ? m->Label : std::string();
}

std::string VolumeLabelOfPath(const std::string& path) { return VolumeLabelOfPath(path, LiveSources()); }

bool IsLocalPath(const std::string& path, const TVolumeSources& src) {
  auto mounts = MountedVolumes(src);
  const TMountInfo* m = MountOfPath(path, mounts);
  // A path that lies on no mount counts as not local.
  return m && !IsNetworkFsType(m->FsType);
}

bool IsLocalPath(const std::string& path) { return IsLocalPath(path, LiveSources()); }

bool IsRemovablePath(const std::string& path, const TVolumeSources& src) {
  auto mounts = MountedVolumes(src);
  const TMountInfo* m = MountOfPath(path, mounts);
  if (!m) return false;
  std::error_code ec;
  // The sysfs folder is made canonical so that the relative path taken in IsRemovableBlockDir
  // starts from the same form as the resolved device folders.
  const fs::path sys = fs::canonical(src.SysDir, ec);
  if (ec) return false;
  // By device number first; btrfs and other anonymous numbers (major 0)
  // have no block entry, so then by the device node's name.
  fs::path dir;
  if (m->Major != 0) {
    const std::string number = std::to_string(m->Major) + ":" + std::to_string(m->Minor);
    dir = fs::canonical(sys / "dev" / "block" / number, ec);
  }
  // Here ec still holds the failure of the number lookup; both an empty dir and that error lead to
  // the lookup by node name.
  if (dir.empty() || ec) {
    dir.clear();
    if (!m->Device.empty() && m->Device[0] == '/') {
      std::error_code ec2;
      fs::path node = fs::canonical(m->Device, ec2);
      if (!ec2) {
        fs::path byName = fs::canonical(sys / "class" / "block" / node.filename(), ec2);
        if (!ec2) dir = byName;
      }
    }
  }
  return !dir.empty() && IsRemovableBlockDir(sys, dir, 0);
}

bool IsRemovablePath(const std::string& path) { return IsRemovablePath(path, LiveSources()); }
