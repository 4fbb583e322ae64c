/*
 * Checks SizeText against a case table: whole bytes below 1024, three significant digits in KiB
 * and MiB, two decimals in GiB as the top unit, and a chosen decimal separator.
 */
#include "common/Size.h"

#include <gtest/gtest.h>

TEST(SizeText, UnitsAndDecimals) {
  struct Case { uint64_t bytes; const char* text; };
  const Case cases[] = {
      {0, "0 B"}, {1023, "1023 B"}, {1024, "1.00 KiB"}, {1536, "1.50 KiB"},
      {10 * 1024, "10.0 KiB"}, {100 * 1024, "100 KiB"}, {1024 * 1024, "1.00 MiB"},
      {1024ull * 1024 * 1024, "1.00 GiB"}, {1536ull * 1024 * 1024 * 1024, "1536.00 GiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(SizeText(1536, ','), "1,50 KiB");
}
