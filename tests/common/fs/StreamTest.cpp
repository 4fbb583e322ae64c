/*
 * Exercises TMemoryStream as a growable owned buffer and as a read-only view over caller memory,
 * checking positions, sizes and which calls throw EStreamError.
 */
#include "common/fs/Stream.h"

#include <gtest/gtest.h>

TEST(TMemoryStream, ReadWriteSeek) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  // Size 5 minus 2 gives position 3, so the next write replaces "lo" and appends one byte.
  EXPECT_EQ(s.Seek(-2, soEnd), 3);
  s.WriteBuffer("p!!", 3);  // overwrites and grows
  EXPECT_EQ(s.Bytes(), "help!!");
  s.SetPosition(4);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(s.Read(buf, 8), 0);
  s.SetPosition(1);
  EXPECT_THROW(s.ReadBuffer(buf, 6), EStreamError);  // short read
  EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
  s.Seek(10, soBeginning);  // beyond the end: reads nothing, writes fill with zeros
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.WriteBuffer("x", 1);
  EXPECT_EQ(s.Bytes(), std::string("help!!\0\0\0\0x", 11));
  s.SetSize(2);
  // Shrinking below the position pulls the position back to the new end.
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Bytes(), "he");
}

TEST(TMemoryStream, ViewIsReadOnly) {
  const char data[] = "abcdef";
  TMemoryStream view(data, 6);
  EXPECT_TRUE(view.ReadOnly());
  char buf[4] = {};
  view.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_THROW(view.Write("x", 1), EStreamError);
  EXPECT_THROW(view.SetSize(0), EStreamError);
  TMemoryStream empty(nullptr, 0);
  EXPECT_EQ(empty.Read(buf, 1), 0);
  EXPECT_THROW(empty.Write("x", 1), EStreamError);
}
