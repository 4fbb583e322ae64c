#include "starter/StarterPasswords.h"

#include <gtest/gtest.h>

namespace {
TEST(StarterKey, RecombinesNibblesAfterTheMask) {
  // Mask 0xA7 undone by hand: the pairs below give r(0) = 3 and "Ab1".
  // k=0 (even): low nibble of d1, low nibble of d0 -> 0x03
  // k=1 (odd):  high nibble of d2, high nibble of d3 -> 0x41 'A'
  // k=2 (even): -> 0x62 'b';  k=3 (odd): -> 0x31 '1'
  const unsigned char plain[] = {0xF3, 0x20, 0x4E, 0x1F, 0x52, 0x06, 0x3C, 0x1A};
  std::string hex;
  for (unsigned char b : plain) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b ^ 0xA7);
    hex += buf;
  }
  EXPECT_EQ(BuildStarterKey(hex).Bytes(), "Ab1");
  EXPECT_TRUE(BuildStarterKey("").Empty());
}

TEST(StoredPassword, RoundTripsAndNeverShowsThePassword) {
  EXPECT_EQ(StorePassword(TSecretBytes()), "");
  EXPECT_TRUE(LoadPassword("").Empty());
  const TSecretBytes ten("s3cr3t-Pw!");
  const std::string a = StorePassword(ten), b = StorePassword(ten);
  EXPECT_NE(a, b) << "random padding makes every stored text new";
  EXPECT_EQ(a.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(LoadPassword(a).Bytes(), "s3cr3t-Pw!");
  EXPECT_EQ(LoadPassword(b).Bytes(), "s3cr3t-Pw!");
  const std::string long80(80, 'x');
  EXPECT_EQ(LoadPassword(StorePassword(TSecretBytes(long80))).Bytes(), std::string(64, 'x'));
  for (const std::string& damaged : {std::string("garbage"), a.substr(0, a.size() / 2), "z" + a})
    EXPECT_TRUE(LoadPassword(damaged).Empty()) << damaged;
}

TEST(PasswordQuality, ScoresByTheRulesAndStaysWithinRange) {
  struct Case {
    std::string text;
    int score, percent;
  } cases[] = {
      {"", 0, 0},
      {"a", 3, 3},            // 4 - letters only 1
      {"aaa", 0, 0},          // 12 - 3 - repeats 14 - consecutive 4: below 0
      {"abc", 2, 2},          // 12 - 3 - consecutive 4 - sequence 3
      {"aB1!", 48, 38},       // 16 + 6 + 6 + 4 + 6 + middle 2 + requirements 8
      {"a B 1 !", 48, 38},    // blanks do not count
      {"12345678", 0, 0},     // digits only, runs and consecutive digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordScore(c.text), c.score) << c.text;
    EXPECT_EQ(PasswordQuality(c.text), c.percent) << c.text;
  }
  // 120 different non-ASCII letters score far above 500: capped, 100 %.
  std::string many;
  for (char32_t cp = 0x410; cp < 0x410 + 120; ++cp) {
    many += static_cast<char>(0xC0 | (cp >> 6));
    many += static_cast<char>(0x80 | (cp & 0x3F));
  }
  EXPECT_EQ(PasswordScore(many), 500);
  EXPECT_EQ(PasswordQuality(many), 100);
  EXPECT_EQ(PasswordBarPercent("aB1!", 8), 0) << "shorter than the minimum shows 0 %";
  EXPECT_EQ(PasswordBarPercent("aB1!", 4), 38);
}

TEST(NewPassword, ConfirmationAndMinimumLength) {
  struct Case {
    std::string pwd, repeat;
    bool confirm;
    TNewPasswordCheck check;
  } cases[] = {
      {"x", "x", true, npTooShort},    {"ab", "ac", true, npMismatch}, {"ab", "ab", true, npAccepted},
      {"", "", true, npAccepted},      {"", "x", true, npTooShort},    {"x", "y", false, npAccepted},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckNewPassword(c.pwd, c.repeat, 2, c.confirm), c.check) << c.pwd << "/" << c.repeat;
  EXPECT_EQ(NewPasswordMessage(npTooShort, 2), "Minimum length of password is 2 characters");
  EXPECT_EQ(NewPasswordMessage(npMismatch, 2), "Passwords do not match!");
  EXPECT_EQ(NewPasswordMessage(npAccepted, 2), "");
}
}  // namespace
