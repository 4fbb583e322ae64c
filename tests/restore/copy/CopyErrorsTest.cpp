/*
 * Checks the text built from a copy error code and the wording of system error texts.
 * CopyErrorMessage puts together a severity prefix, a message and an operation suffix.
 */
#include "restore/copy/CopyErrors.h"

#include <gtest/gtest.h>

TEST(CopyErrorMessage, SeverityMessageAndOperation) {
  // Each case pairs a code with its full expected text. The cases cover the operation suffixes,
  // the Error, Warning and Error(2) prefixes, codes without a suffix, and the fallback that prints
  // the whole code as eight hex digits.
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0x3109, "Error - Corrupt file (-> gunzip)"},
      {0x1080, "Terminated by user (-> Copy)"},
      {0x120F, "Warning - Timestamp could not be set (-> Copy)"},
      {0x3008, "Illegal file header (-> gunzip)"},
      {0x610B, "Error - Decryption failed (-> Decrypt)"},
      {0x6004, "Could not read from file (-> Decrypt)"},
      {0x0326, "Error(2) - Error deleting file"},
      {0x4120, "Error - Illegal zip signature (-> Zip)"},
      {0x7121, "Error - Could not extract file (-> Unzip)"},
      {0x5101, "Error - Could not create file (-> Encrypt)"},
      {0x2107, "Error - Low disk space (-> gzip)"},
      {0x8114, "Error - File already exists"},
      {0x1127, "Error - Destination is the file being read (-> Copy)"},
      {0x1128, "Error - Unknown error code ($00001128) (-> Copy)"},
      {0x17F, "Error - Unknown error code ($0000017f)"},
  };
  // On a failure the code is printed in hex, so it can be matched with the table.
  for (const auto& c : cases) EXPECT_EQ(CopyErrorMessage(c.code), c.text) << std::hex << c.code;
}

// The system's own text depends on the platform, so only its effects are checked: the prefix is
// gone, the suffix stays, and something longer than the bare suffix was put in.
TEST(CopyErrorMessage, NumberZeroUsesTheSystemTextInPlaceOfThePrefix) {
  const std::string s = CopyErrorMessage(0x1200);
  EXPECT_EQ(s.find("Warning"), std::string::npos);
  EXPECT_NE(s.find("(-> Copy)"), std::string::npos);
  EXPECT_GT(s.size(), std::string(" (-> Copy)").size());
}

TEST(SystemErrorText, TextAndCodeAlsoWithFacility) {
  EXPECT_EQ(SystemErrorText(2), "System error: No such file or directory (0x00000002)");
  // A code with bits set above its low word still gets a text, and all eight hex digits are
  // printed.
  EXPECT_EQ(SystemErrorText(0x00070070), "System error: No space left on device (0x00070070)");
}
