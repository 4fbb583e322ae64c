/*
 * Checks volume lookups against a fake machine built in a temporary folder: device files, by-label
 * links, a sysfs tree and a mount table, all handed over in TVolumeSources. MountedVolumes parses
 * the table, and the label, local and removable queries match paths and labels against its
 * entries. The last tests cover the /proc/mounts format, udev name decoding and the live system.
 */
#include "platform/Volumes.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A fake machine: device nodes, /dev/disk/by-label, a sysfs block tree and a
// mount table. Mount points live under /avfake, which does not exist.
class FakeVolumes : public ::testing::Test {
protected:
  void SetUp() override {
    // Device nodes are empty files; by-label links point at them relatively, as in
    // /dev/disk/by-label.
    for (const char* d : {"sda1", "sdb1", "mmcblk0p1", "dm-0", "sde1"}) Touch(Dev(d));
    Link("../dev/sda1", "by-label/SYSTEM");
    Link("../dev/sdb1", "by-label/Backup\\x20disk");
    Link("../dev/mmcblk0p1", "by-label/Card");
    Link("../dev/dm-0", "by-label/Crypt");
    // Gone points at a device that does not exist.
    Link("../dev/gone", "by-label/Gone");
    Link("../dev/sde1", "by-label/ Spaced ");

    // The usb paths run through usb2 and usb3; the card disk instead has its removable flag set.
    const std::string sata = "sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
    const std::string usb3 = "sys/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host7/target7:0:0/7:0:0:0/block/sdc";
    const std::string mmc = "sys/devices/platform/mmc0/mmc0:0001/block/mmcblk0";
    const std::string dm = "sys/devices/virtual/block/dm-0";
    Disk(sata, "sda1", "0");
    Disk(usb, "sdb1", "0");
    Disk(usb3, "sdc1", "0");
    Disk(mmc, "mmcblk0p1", "1");
    // dm-0 has no partition of its own; its slaves link leads to sdc1 on the usb3 disk, so it
    // counts as removable.
    fs::create_directories(Root() / dm / "slaves");
    WriteFileBytes((Root() / dm / "removable").string(), "0\n");
    fs::create_directory_symlink(Root() / usb3 / "sdc1", Root() / dm / "slaves/sdc1");
    fs::create_directories(Root() / "sys/dev/block");
    fs::create_directories(Root() / "sys/class/block");
    // These links are named major:minor as in the table, e.g. 8:17 for sdb1.
    fs::create_directory_symlink(Root() / sata / "sda1", Root() / "sys/dev/block/8:1");
    fs::create_directory_symlink(Root() / usb / "sdb1", Root() / "sys/dev/block/8:17");
    fs::create_directory_symlink(Root() / mmc / "mmcblk0p1", Root() / "sys/dev/block/179:1");
    fs::create_directory_symlink(Root() / dm, Root() / "sys/class/block/dm-0");

    const std::string d = Root().string() + "/dev/";
    // Mountinfo lines hold the id, parent, major:minor, root, mount point, options, optional tags,
    // a dash, then type, source and super options; \040 encodes a space.
    WriteFileBytes(Table(),
                   "22 1 8:1 / / rw,relatime shared:1 - ext4 " + d + "sda1 rw\n"
                   "29 22 8:17 /sub /avfake/bind rw shared:2 - ext4 " + d + "sdb1 rw\n"
                   "30 22 8:17 / /avfake/Backup\\040disk rw,nosuid shared:5 master:1 - ext4 " + d + "sdb1 rw\n"
                   "31 30 0:60 / /avfake/Backup\\040disk/tmp rw - tmpfs tmpfs rw\n"
                   "32 22 0:50 / /avfake/nfs rw - nfs4 server:/export rw,vers=4.2\n"
                   "33 22 0:51 / /avfake/ssh rw - fuse.sshfs user@host: rw\n"
                   "34 22 0:52 / /avfake/smb rw - cifs //nas/share rw\n"
                   "35 22 179:1 / /avfake/card rw - vfat " + d + "mmcblk0p1 rw\n"
                   "36 22 0:40 /@data /avfake/btr rw - btrfs " + d + "dm-0 rw\n"
                   "37 22 0:70 / /avfake/nfs rw - ext4 " + d + "sde1 rw\n"  // hides the nfs mount
                   "garbage line\n");
    Src.MountTable = Table();
    Src.ByLabelDir = (Root() / "by-label").string();
    Src.SysDir = (Root() / "sys").string();
  }

  fs::path Root() const { return fs::path(Dir.Path()); }
  std::string Dev(const std::string& n) const { return (Root() / "dev" / n).string(); }
  std::string Table() const { return (Root() / "mountinfo").string(); }
  void Touch(const std::string& p) {
    fs::create_directories(fs::path(p).parent_path());
    WriteFileBytes(p, "");
  }
  void Link(const std::string& target, const std::string& at) {
    fs::create_directories((Root() / at).parent_path());
    fs::create_symlink(target, Root() / at);
  }
  void Disk(const std::string& disk, const std::string& part, const std::string& removable) {
    fs::create_directories(Root() / disk / part);
    WriteFileBytes((Root() / disk / "removable").string(), removable + "\n");
    WriteFileBytes((Root() / disk / part / "partition").string(), "1\n");
  }

  ScopedTempDir Dir;
  TVolumeSources Src;
};

}  // namespace

TEST_F(FakeVolumes, TableParsed) {
  auto v = MountedVolumes(Src);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v[2].MountPoint, "/avfake/Backup disk");
  EXPECT_EQ(v[2].Device, Dev("sdb1"));
  EXPECT_EQ(v[2].FsType, "ext4");
  // The label comes from the by-label link whose target is this entry's device, decoded from \x20.
  EXPECT_EQ(v[2].Label, "Backup disk");
  EXPECT_EQ(v[2].Major, 8u);
  EXPECT_EQ(v[2].Minor, 17u);
  EXPECT_EQ(v[1].Root, "/sub");
  // Network sources are kept as written and have no label.
  EXPECT_EQ(v[4].Device, "server:/export");
  EXPECT_EQ(v[4].Label, "");
}

TEST_F(FakeVolumes, MountPointOfLabel) {
  // Labels match ignoring case and outer spaces. A mount of the whole file system wins over a bind
  // of a subfolder, but a subvolume mount still counts when nothing else is mounted. Labels with
  // no mounted device give an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"Backup disk", "/avfake/Backup disk"},  // the whole-file-system mount, not the earlier bind mount
      {"  bACKUP DISK ", "/avfake/Backup disk"},
      {"system", "/"},
      {"Card", "/avfake/card"},
      {"Crypt", "/avfake/btr"},  // only a subvolume is mounted
      {"Spaced", "/avfake/nfs"},
      {"Gone", ""},
      {"Nothing", ""},
      {"", ""},
  };
  for (const auto& [label, mp] : cases) EXPECT_EQ(MountPointOfLabel(label, Src), mp) << "label " << label;
}

TEST_F(FakeVolumes, PathProperties) {
  struct Case {
    const char* path;
    const char* label;
    bool local;
    bool removable;
  };
  // Each path takes the mount with the longest mount point that is a whole-component prefix, after
  // .. is folded. Paths need not exist. Among equal mount points the later line wins, and network
  // types are not local.
  const Case cases[] = {
      {"/avfake/other/x", "SYSTEM", true, false},
      {"/avfake/Backup disk", "Backup disk", true, true},           // attached by USB
      {"/avfake/Backup disk/Data/new/", "Backup disk", true, true},  // need not exist
      {"/avfake/Backup diskette", "SYSTEM", true, false},           // not below the mount point
      {"/avfake/bind/f", "Backup disk", true, true},
      {"/avfake/Backup disk/tmp/x", "", true, false},  // nested tmpfs
      {"/avfake/Backup disk/a/../tmp", "", true, false},
      {"/avfake/ssh/a", "", false, false},
      {"/avfake/smb", "", false, false},
      {"/avfake/nfs/a", " Spaced ", true, false},  // the later mount hides the nfs one
      {"/avfake/card/DCIM", "Card", true, true},  // removable flag of the card reader
      {"/avfake/btr/x", "Crypt", true, true},     // mapped device over a USB disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(VolumeLabelOfPath(c.path, Src), c.label);
    EXPECT_EQ(IsLocalPath(c.path, Src), c.local);
    EXPECT_EQ(IsRemovablePath(c.path, Src), c.removable);
  }
}

TEST_F(FakeVolumes, UnreadableTable) {
  Src.MountTable = (Root() / "missing").string();
  // With an unreadable table every query returns its empty or false answer.
  EXPECT_TRUE(MountedVolumes(Src).empty());
  EXPECT_FALSE(IsLocalPath("/avfake/x", Src));
  EXPECT_EQ(VolumeLabelOfPath("/avfake/x", Src), "");
  EXPECT_EQ(MountPointOfLabel("SYSTEM", Src), "");
}

TEST_F(FakeVolumes, ProcMountsFormat) {
  // /proc/mounts lines carry no major:minor or root; the label is still found through the device
  // path, and the root defaults to /.
  WriteFileBytes(Table(), Dev("sdb1") + " /avfake/USB\\040stick vfat rw,relatime 0 0\n"
                          "server:/x /avfake/n nfs rw 0 0\n");
  auto v = MountedVolumes(Src);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].MountPoint, "/avfake/USB stick");
  EXPECT_EQ(v[0].Label, "Backup disk");
  EXPECT_EQ(v[0].Root, "/");
  EXPECT_EQ(MountPointOfLabel("backup disk", Src), "/avfake/USB stick");
  EXPECT_FALSE(IsLocalPath("/avfake/n/x", Src));
}

TEST(Volumes, DecodeUdevName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Backup\\x20disk", "Backup disk"}, {"a\\x2fb", "a/b"},   {"\\x5C\\x5c", "\\\\"},
      {"bad\\x2", "bad\\x2"},             {"\\xZZ", "\\xZZ"}, {"plain", "plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeUdevName(in), out) << in;
}

TEST(Volumes, LiveSystem) {
  auto v = MountedVolumes();
  // On the real machine the default sources must list the root mount and call /proc/self local.
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const TMountInfo& m) { return m.MountPoint == "/"; }));
  EXPECT_TRUE(IsLocalPath("/proc/self"));
}
