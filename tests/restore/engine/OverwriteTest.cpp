/*
 * Tests the overwrite decision on two levels: SourceIsNewer compares a source time with a
 * destination time using a tolerance and an optional one-hour rule, and MayOverwrite applies a
 * TOverwriteRule to a real destination path. The fixture writes dest.txt with the fixed time
 * DestTime, so every case passes DestTime plus an offset as the source time. A missing destination
 * is allowed under every mode, and a read-only one only when the rule's last flag is set.
 */
#include "restore/engine/Overwrite.h"

#include "common/fs/FileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// With the one-hour rule a difference near 3600 is reduced by the hour first: 3603 leaves 3 > 2
// and is newer, while 3602 leaves 2 and is not.
TEST(Overwrite, OnlyOlderComparison) {
  struct Case {
    int64_t diff;  // source time - destination time
    int32_t delta;
    bool dst;
    bool newer;
  };
  const Case cases[] = {
      {0, 2, false, false},     // equal
      {2, 2, false, false},     // exactly the tolerance is not newer
      {3, 2, false, true},
      {-3, 2, false, false},    // destination newer
      {-100000, 2, false, false},
      {3600, 2, false, true},   // without the one-hour rule an hour is newer
      {3600, 2, true, false},
      {3598, 2, true, false},
      {3602, 2, true, false},
      {3603, 2, true, true},
      {3597, 2, true, true},
      {10, 2, true, true},
      {7100, 3600, true, false}, // |7100 - 3600| within a large tolerance
      {0, -1, false, true},      // a negative tolerance as read from the file
  };
  const int64_t base = 1700000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.diff) + " delta " + std::to_string(c.delta) + (c.dst ? " dst" : ""));
    // The arguments are source time, destination time, tolerance and the one-hour flag, so base +
    // diff is the source side.
    EXPECT_EQ(SourceIsNewer(base + c.diff, base, c.delta, c.dst), c.newer);
  }
  // Far apart: saturated, never wrapped into the opposite sign.
  EXPECT_TRUE(SourceIsNewer(int64_t(1) << 40, 0, 2, false));
  EXPECT_FALSE(SourceIsNewer(0, int64_t(1) << 40, 2, false));
}

class MayOverwriteTest : public ::testing::Test {
protected:
  ScopedTempDir Dir;
  std::string Dest = Dir / "dest.txt";
  const int64_t DestTime = 1700000000;

  // The time is set after writing, and the read-only bit is set last, because a read-only file
  // could not have its time changed.
  void MakeDest(bool readOnly) {
    WriteFileBytes(Dest, "old");
    ASSERT_EQ(SetFileLastWriteTime(Dest, UnixTimeToFileTime(static_cast<uint32_t>(DestTime)), false), 0);
    if (readOnly) {
      ASSERT_EQ(ModifyFileAttributes(Dest, faReadOnly, false), 0);
    }
  }
  bool ReadOnly() { return (FileGetAttr(Dest) & faReadOnly) != 0; }
};

TEST_F(MayOverwriteTest, Policies) {
  struct Case {
    TOverwriteMode mode;
    bool exists;
    int64_t diff;
    bool dst;
    bool allowed;
  };
  const Case cases[] = {
      {omNever, false, 0, false, true},      {omNever, true, 1000, false, false},
      {omAlways, true, -1000, false, true},  {omAlways, false, 0, false, true},
      {omOnlyOlder, false, -5, false, true}, {omOnlyOlder, true, 0, false, false},
      {omOnlyOlder, true, 2, false, false},  {omOnlyOlder, true, 3, false, true},
      {omOnlyOlder, true, -3, false, false}, {omOnlyOlder, true, 3600, true, false},
      {omOnlyOlder, true, 3603, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exists ? " exists " : " missing ") + std::to_string(c.diff));
    // Removing the file first keeps a case from seeing the destination left by the previous case.
    std::remove(Dest.c_str());
    if (c.exists) MakeDest(false);
    // The fields are the mode, a tolerance of 2 seconds, the one-hour flag and permission to
    // overwrite read-only files.
    TOverwriteRule rule{c.mode, 2, c.dst, true};
    EXPECT_EQ(MayOverwrite(Dest, DestTime + c.diff, rule), c.allowed);
  }
}

TEST_F(MayOverwriteTest, ReadOnlyFileStaysUnlessAskedAndAllowed) {
  MakeDest(true);
  ASSERT_TRUE(ReadOnly());
  EXPECT_FALSE(MayOverwrite(Dest, DestTime + 100, {omNever, 2, false, true}));
  EXPECT_TRUE(ReadOnly());  // refused: untouched
  // "Overwrite write-protected files" off: refused whatever the policy.
  for (TOverwriteMode mode : {omAlways, omOnlyOlder, omNever})
    EXPECT_FALSE(MayOverwrite(Dest, DestTime + 100, {mode, 2, false, false})) << mode;
  EXPECT_TRUE(ReadOnly());
  // An allowed decision on a read-only file clears its bit.
  EXPECT_TRUE(MayOverwrite(Dest, DestTime + 100, {omOnlyOlder, 2, false, true}));
  EXPECT_FALSE(ReadOnly());
  EXPECT_EQ(ReadFileBytes(Dest), "old");  // the decision never writes the file
}

TEST_F(MayOverwriteTest, LinksAreFollowed) {
  MakeDest(false);
  const std::string link = Dir / "link.txt";
  ASSERT_EQ(symlink(Dest.c_str(), link.c_str()), 0);
  // The link's target time is compared: an offset of 1 is within the tolerance and refused, while
  // 5 is newer.
  EXPECT_FALSE(MayOverwrite(link, DestTime + 1, {omOnlyOlder, 2, false, true}));
  EXPECT_TRUE(MayOverwrite(link, DestTime + 5, {omOnlyOlder, 2, false, true}));
  const std::string dangling = Dir / "dangling";
  ASSERT_EQ(symlink((Dir / "none").c_str(), dangling.c_str()), 0);
  // A dangling link counts as a missing destination, so even omNever allows it.
  EXPECT_TRUE(MayOverwrite(dangling, 0, {omNever, 2, false, true}));
}
