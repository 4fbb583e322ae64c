// Names of restored entries: how names stored without the UTF-8 flag are
// read, selected files keep their folders, and two entries that come out
// under one name never replace each other silently.
#include "restore/EngineTestUtil.h"
#include "restore/ZipTestUtil.h"
#include "restore/zip/ZipLoad.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// An entry written on another host (madeBy) with extra flag bits.
TZipFixtureEntry HostEntry(const std::string& name, const std::string& data, uint16_t madeBy, uint16_t flag = 0) {
  TZipFixtureEntry e = Entry(name, data);
  e.MadeBy = madeBy;
  e.Flag = flag;
  return e;
}

std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  return names;
}

class EntryNamesTest : public TEngineTest {
protected:
  TRestoreOptions Options(TRestoreMode mode, const std::string& source) const {
    TRestoreOptions o = TEngineTest::Options(mode);
    o.Source = source;
    return o;
  }
  TRestoreResult Run(const TRestoreOptions& o, TFileTransferList* zipList = nullptr) { return RunWith(q, o, zipList); }
  size_t ErrorLines(const std::string& text) const {
    size_t n = 0;
    for (const std::string& l : errors) n += l.find(text) != std::string::npos;
    return n;
  }

  TScriptedQuery q;
};

// café.txt and cafü.txt as UTF-8 bytes and as code page 437 bytes, from
// a DOS and a Unix host, with and without the UTF-8 flag.
TEST_F(EntryNamesTest, NamesWithoutTheUtf8Flag) {
  const std::string cafeUtf8 = "caf\xC3\xA9.txt", cafuUtf8 = "caf\xC3\xBC.txt";
  struct Case {
    const char* what;
    std::vector<TZipFixtureEntry> entries;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"UTF-8 from a Unix host", {HostEntry(cafeUtf8, "e", 0x031E), HostEntry(cafuUtf8, "u", 0x031E)}, {cafeUtf8, cafuUtf8}},
      {"UTF-8 with the flag", {HostEntry(cafeUtf8, "e", 0x0014, 0x800), HostEntry(cafuUtf8, "u", 0x0014, 0x800)},
       {cafeUtf8, cafuUtf8}},
      {"code page 437 from a DOS host", {Entry("caf\x82.txt", "e"), Entry("caf\x81.txt", "u")}, {cafeUtf8, cafuUtf8}},
      // UTF-8 bytes from a DOS host are read as code page 437 (as Info-ZIP
      // unzip does): odd names, but two of them.
      {"UTF-8 from a DOS host",
       {Entry(cafeUtf8, "e"), Entry(cafuUtf8, "u")},
       {"caf\xE2\x94\x9C\xE2\x8C\x90.txt", "caf\xE2\x94\x9C\xE2\x95\x9D.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteDirectoryTree(dst, false);
    WriteZipFixture(src + "/names.zip", c.entries);
    const TRestoreResult r = Run(Options(rmWholeDirectory, src + "/names.zip"));
    EXPECT_EQ(r.Restored, 2u);
    EXPECT_EQ(r.Errors, 0u);
    EXPECT_EQ(FileNames(dst), c.names);
  }
}

TEST_F(EntryNamesTest, SelectedFilesKeepTheirFolders) {
  for (const char* dir : {"a", "b"}) {
    ForceDirectories(src + "/" + dir);
    WriteFileBytes(src + "/" + dir + "/readme.txt", dir);
  }
  TRestoreOptions o = Options(rmSelectedFiles, src);
  o.SelectedNames = {"a/readme.txt", "b/readme.txt", "a/./readme.txt"};
  const TRestoreResult r = Run(o);
  EXPECT_EQ(ReadFileBytes(dst + "/a/readme.txt"), "a");
  EXPECT_EQ(ReadFileBytes(dst + "/b/readme.txt"), "b");
  EXPECT_FALSE(FileExists(dst + "/readme.txt"));
  // The same file once more is not restored over itself a second time.
  EXPECT_EQ(r.Restored, 2u);
  EXPECT_EQ(r.Errors, 1u);
  EXPECT_EQ(ErrorLines("Error - File already exists (-> Copy)"), 1u);
}

// a/x.txt, a\x.txt and ./a/x.txt all come out as a/x.txt: the first one
// is restored, the others are errors, in every way of restoring entries.
TEST_F(EntryNamesTest, EntriesUnderOneNameAreErrors) {
  const std::string zip = src + "/same.zip";
  WriteZipFixture(zip, {Entry("a/x.txt", "first"), Entry("a\\x.txt", "second"), Entry("./a/x.txt", "third"),
                        Entry("a/y.txt", "y")});
  struct Case {
    const char* what;
    TRestoreMode mode;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      {"whole archive", rmWholeDirectory, {}},
      {"selected entries", rmSelectedFiles, {"a/x.txt", "a/y.txt", "a/x.txt"}},
      {"zip page", rmZipSingle, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteDirectoryTree(dst, false);
    TRestoreOptions o = Options(c.mode, zip);
    o.SelectedNames = c.selected;
    TFileTransferList list;
    if (c.mode == rmZipSingle) {
      TSecretBytes password;
      TZipLoadSettings zs;
      zs.Archive = zip;
      ASSERT_EQ(LoadZipArchives(zs, password, nullptr, {}, list).Status, zlLoaded);
    }
    const TRestoreResult r = Run(o, &list);
    EXPECT_EQ(ReadFileBytes(dst + "/a/x.txt"), "first");
    EXPECT_EQ(ReadFileBytes(dst + "/a/y.txt"), "y");
    EXPECT_EQ(r.Restored, 2u);
    EXPECT_EQ(r.Errors, c.mode == rmSelectedFiles ? 1u : 2u);
    EXPECT_EQ(ErrorLines("Error - File already exists (-> Zip)"), r.Errors);
  }
}

}  // namespace
