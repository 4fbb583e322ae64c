/*
 * Checks user name, host name and environment lookups against the C library.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(SystemInfo, NamesAreKnown) {
  EXPECT_FALSE(UserName().empty());
  char host[256] = {};
  // One byte is held back for the terminator.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(ComputerName(), host);
  setenv("AV_TEST_VAR", "x y", 1);
  EXPECT_EQ(GetEnv("AV_TEST_VAR"), "x y");
  EXPECT_EQ(GetEnv("AV_TEST_VAR_UNSET_12345"), "");
}
