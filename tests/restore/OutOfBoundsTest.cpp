// What a restore must not reach: links in the destination that belong to
// someone else, what links and special files in a backup point to, wider
// permissions than the source had, and zip data the directory does not
// describe.
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/zip/ZipRead.h"
#include "support/FixtureFiles.h"
#include "support/GzFixture.h"
#include "support/ScriptedQuery.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"
#include "../common/NobodyChild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LinkText(const std::string& path) {
  std::string t;
  return GetLinkTarget(path, t) ? t : "<no link>";
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool ErrorListMentions(const std::vector<std::string>& errors, const std::string& text) {
  for (const std::string& e : errors)
    if (e.find(text) != std::string::npos) return true;
  return false;
}

// A zip entry as Info-ZIP writes it on Unix: host 3, mode in the high word.
TZipFixtureEntry UnixEntry(const std::string& name, const std::string& data, uint32_t mode) {
  TZipFixtureEntry e{name, data};
  e.MadeBy = 0x031E;
  e.ExtAttr = mode << 16;
  return e;
}

uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }
// Offset of the n-th central directory record.
size_t CentralRecord(const std::string& zip, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) at = zip.find(std::string("PK\x01\x02", 4), i == 0 ? 0 : at + 4);
  return at;
}

class OutOfBoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    src = tmp / "src";
    dst = tmp / "dst";
    outside = tmp / "outside";
    ASSERT_TRUE(ForceDirectories(src));
    ASSERT_TRUE(ForceDirectories(dst));
    ASSERT_TRUE(ForceDirectories(outside));
  }
  TRestoreResult Run(const std::string& source, bool unpackGz = false, std::vector<std::string> selected = {}) {
    TRestoreOptions o;
    o.Mode = selected.empty() ? rmWholeDirectory : rmSelectedFiles;
    o.SelectedNames = std::move(selected);
    o.Source = source;
    o.Target = dst;
    o.Overwrite = omAlways;
    o.UnpackGz = unpackGz;
    o.EmptyDirs = true;
    o.LogName = tmp / "restore.log";
    TScriptedQuery q;
    q.QueueConfirm(true);  // the destination may not be empty
    TRestoreEngine engine(q);
    engine.SetAvTempDir(tmp / "AvRest");
    const TRestoreResult r = engine.Run(o);
    errors = engine.ErrorList();
    return r;
  }

  ScopedTempDir tmp;
  std::string src, dst, outside;
  std::vector<std::string> errors;
};

// A link among the destination's folders is followed only when it is the
// user's own; one made by the same run never. Nothing else leaves dst.
TEST_F(OutOfBoundsTest, DestinationLinksOfOthersAndOfTheRunAreNotFollowed) {
  uid_t nobody;
  gid_t nobodyGroup;
  ASSERT_TRUE(NobodyIds(nobody, nobodyGroup));
  struct Case {
    const char* name;
    bool zip;
    bool foreign;
  };
  for (const Case c : {Case{"directory, foreign link", false, true}, Case{"directory, own link", false, false},
                       Case{"zip, foreign link", true, true}, Case{"zip, own link", true, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + src + "' '" + dst + "' '" + outside + "'").c_str()), 0);
    ASSERT_TRUE(ForceDirectories(src + "/docs") && ForceDirectories(dst) && ForceDirectories(outside));
    WriteFileBytes(outside + "/x.txt", "old");
    ASSERT_EQ(::symlink("../outside", (dst + "/docs").c_str()), 0);
    if (c.foreign) ASSERT_EQ(::lchown((dst + "/docs").c_str(), nobody, nobodyGroup), 0);
    std::string source = src;
    if (c.zip) {
      source = tmp / "backup.zip";
      WriteZipFixture(source, {TZipFixtureEntry{"docs/x.txt", "new"}, TZipFixtureEntry{"docs/y.txt", "new"}});
    } else {
      WriteFileBytes(src + "/docs/x.txt", "new");
      WriteFileBytes(src + "/docs/y.txt", "new");
    }
    const TRestoreResult r = Run(source);
    if (c.foreign) {
      EXPECT_EQ(r.Restored, 0u);
      EXPECT_EQ(r.Errors, 2u);
      EXPECT_TRUE(ErrorListMentions(errors, "Symbolic link \"" + dst + "/docs\" not followed"));
      EXPECT_EQ(ReadFileBytes(outside + "/x.txt"), "old");
      EXPECT_FALSE(Exists(outside + "/y.txt"));
    } else {
      EXPECT_EQ(r.Errors, 0u);
      EXPECT_EQ(ReadFileBytes(outside + "/x.txt"), "new");
      EXPECT_EQ(ReadFileBytes(outside + "/y.txt"), "new");
    }
    EXPECT_TRUE(IsLink(dst + "/docs"));
  }

  // An archive that first makes a link and then writes through it.
  ASSERT_EQ(system(("rm -rf '" + dst + "' '" + outside + "'").c_str()), 0);
  ASSERT_TRUE(ForceDirectories(dst) && ForceDirectories(outside));
  const std::string zip = tmp / "link.zip";
  WriteZipFixture(zip, {UnixEntry("lnk", "../outside", 0120777), TZipFixtureEntry{"lnk/x.txt", "through"}});
  const TRestoreResult r = Run(zip);
  EXPECT_EQ(r.Restored, 1u);
  EXPECT_EQ(r.Errors, 1u);
  EXPECT_EQ(LinkText(dst + "/lnk"), "../outside");
  EXPECT_FALSE(Exists(outside + "/x.txt"));
}

// Links in a backup become links with the same text (nothing they point to
// is read); FIFOs are reported and skipped without blocking the run.
TEST_F(OutOfBoundsTest, LinksStayLinksAndSpecialFilesAreSkipped) {
  WriteFileBytes(outside + "/secret", "secret");
  ASSERT_EQ(::chmod((outside + "/secret").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((outside + "/secret").c_str(), (src + "/notes.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../outside", (src + "/folder").c_str()), 0);
  ASSERT_EQ(::symlink("missing.gz", (src + "/dangling.gz").c_str()), 0);
  ASSERT_EQ(::mkfifo((src + "/pipe").c_str(), 0644), 0);
  WriteFileBytes(src + "/plain.txt", "plain");
  // An existing file under a link's name is replaced by the link, not written through.
  WriteFileBytes(outside + "/old", "old");
  ASSERT_EQ(::symlink((outside + "/old").c_str(), (dst + "/notes.txt").c_str()), 0);

  const TRestoreResult r = Run(src, true);
  EXPECT_EQ(r.Restored, 4u);
  EXPECT_EQ(r.Errors, 1u);
  EXPECT_TRUE(ErrorListMentions(errors, src + "/pipe"));
  EXPECT_EQ(LinkText(dst + "/notes.txt"), outside + "/secret");
  EXPECT_EQ(LinkText(dst + "/folder"), "../outside");
  EXPECT_EQ(LinkText(dst + "/dangling.gz"), "missing.gz");
  EXPECT_FALSE(Exists(dst + "/pipe"));
  EXPECT_EQ(ReadFileBytes(dst + "/plain.txt"), "plain");
  EXPECT_EQ(ReadFileBytes(outside + "/old"), "old");

  // Selected files: the same.
  ASSERT_EQ(system(("rm -rf '" + dst + "'/*").c_str()), 0);
  const TRestoreResult sel = Run(src, true, {"notes.txt", "dangling.gz", "pipe"});
  EXPECT_EQ(sel.Restored, 2u);
  EXPECT_EQ(LinkText(dst + "/notes.txt"), outside + "/secret");
  EXPECT_EQ(LinkText(dst + "/dangling.gz"), "missing.gz");
  EXPECT_FALSE(Exists(dst + "/pipe"));

  // zip -y: an entry with the link type is a link too.
  ASSERT_EQ(system(("rm -rf '" + dst + "'/*").c_str()), 0);
  const std::string zip = tmp / "links.zip";
  WriteZipFixture(zip, {UnixEntry("l", "target.txt", 0120777), UnixEntry("f", "data", 0100644)});
  const TRestoreResult z = Run(zip);
  EXPECT_EQ(z.Errors, 0u);
  EXPECT_EQ(LinkText(dst + "/l"), "target.txt");
  EXPECT_EQ(ReadFileBytes(dst + "/f"), "data");
}

// Restored files keep the source's permission bits, never more: a file
// from a folder or a .gz the file's own mode, a zip entry its stored mode
// less the umask (or the new-file mode without one); set-id bits dropped.
TEST_F(OutOfBoundsTest, ModesFollowTheSourceAndTheUmask) {
  const mode_t modes[] = {0600, 0640, 0750, 0755, 04755};
  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    ASSERT_EQ(system(("rm -rf '" + src + "' '" + dst + "'").c_str()), 0);
    ASSERT_TRUE(ForceDirectories(src + "/private") && ForceDirectories(dst));
    std::vector<TZipFixtureEntry> entries;
    for (const mode_t m : modes) {
      const std::string n = std::to_string(m);
      WriteFileBytes(src + "/plain" + n, "p");
      WriteGzFile(src + "/packed" + n + ".gz", "g");
      ASSERT_EQ(::chmod((src + "/plain" + n).c_str(), m), 0);
      ASSERT_EQ(::chmod((src + "/packed" + n + ".gz").c_str(), m), 0);
      entries.push_back(UnixEntry("unix" + n, "z", 0100000 | m));
    }
    entries.push_back(TZipFixtureEntry{"fat", "z"});
    entries.push_back(UnixEntry("folder/", "", 040750));
    entries.back().Method = 0;
    WriteFileBytes(src + "/private/f", "f");
    ASSERT_EQ(::chmod((src + "/private").c_str(), 0700), 0);
    const std::string zip = tmp / "modes.zip";
    WriteZipFixture(zip, entries);

    const mode_t old = ::umask(mask);
    const TRestoreResult dir = Run(src, true);
    const TRestoreResult arc = Run(zip);
    ::umask(old);
    EXPECT_EQ(dir.Errors, 0u);
    EXPECT_EQ(arc.Errors, 0u);
    for (const mode_t m : modes) {
      const std::string n = std::to_string(m);
      SCOPED_TRACE("mode " + n);
      EXPECT_EQ(ModeOf(dst + "/plain" + n), m & 0777);
      EXPECT_EQ(ModeOf(dst + "/packed" + n), m & 0777);
      EXPECT_EQ(ModeOf(dst + "/unix" + n), m & 0777 & ~mask);
    }
    EXPECT_EQ(ModeOf(dst + "/fat"), 0666 & ~mask);
    EXPECT_EQ(ModeOf(dst + "/private"), 0700u);
    EXPECT_EQ(ModeOf(dst + "/folder"), 0750 & ~mask);
  }
}

// Local headers are checked against the directory; entries that share
// bytes are refused; an entry stops at its declared size.
TEST_F(OutOfBoundsTest, ZipLocalHeadersMustMatchTheDirectory) {
  const std::string payload(100000, 'A');
  struct Case {
    const char* name;
    void (*Patch)(std::string& zip);
    bool wholeArchive;  // refused as a whole: b.txt is not restored either
  };
  const Case cases[] = {
      {"local name differs", [](std::string& z) { z[30] = 'x'; }, false},  // local "a.txt" becomes "x.txt"
      {"central size differs",
       [](std::string& z) { Put32(z, CentralRecord(z, 0) + 24, Get32(z, CentralRecord(z, 0) + 24) - 1); }, false},
      {"two entries on one local header",
       [](std::string& z) { Put32(z, CentralRecord(z, 1) + 42, Get32(z, CentralRecord(z, 0) + 42)); }, true},
      {"data running into the next entry",
       [](std::string& z) { Put32(z, CentralRecord(z, 0) + 20, Get32(z, CentralRecord(z, 0) + 20) + 40); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + dst + "'/*").c_str()), 0);
    std::string zip = ZipFixtureBytes({TZipFixtureEntry{"a.txt", payload}, TZipFixtureEntry{"b.txt", payload}});
    c.Patch(zip);
    WriteFileBytes(tmp / "bad.zip", zip);
    const TRestoreResult r = Run(tmp / "bad.zip");
    EXPECT_GE(r.Errors, 1u);
    EXPECT_FALSE(Exists(dst + "/a.txt"));
    EXPECT_FALSE(Exists(dst + "/x.txt"));
    EXPECT_EQ(Exists(dst + "/b.txt"), !c.wholeArchive);
  }

  // Sizes after the data: the directory's size is the limit while inflating.
  TZipFixtureEntry a{"a.txt", payload};
  a.DataDescriptor = true;
  std::string zip = ZipFixtureBytes({a});
  Put32(zip, CentralRecord(zip, 0) + 24, 1000);
  WriteFileBytes(tmp / "long.zip", zip);
  TZipRead reader(tmp / "long.zip", "", 0, 0);
  reader.ReadDirectory();
  TMemoryStream out;
  EXPECT_THROW(reader.ExtractToStream("a.txt", out), EZipError);
  EXPECT_LE(out.Size(), 1000);
}

}  // namespace
