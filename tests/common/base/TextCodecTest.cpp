/*
 * Checks TextCodec conversions between UTF-8, UTF-16 in both byte orders, the ANSI charset and
 * named code pages, along with encoding detection from a byte order mark. Round trips must be
 * exact for empty text, characters outside the basic plane and embedded NUL bytes. Invalid input
 * is expected to become U+FFFD rather than fail.
 */
#include "common/base/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, RoundTripsThroughEveryEncoding) {
  // The last sample is built with length 10 so that the NUL byte is part of the string.
  const std::string samples[] = {"", "plain", "Grüße € ÄÖÜ", "日本語 𝄞 emoji 😀", std::string("nul\0inside", 10)};
  for (const std::string& s : samples) {
    EXPECT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE(s)), s);
    EXPECT_EQ(Utf16BEToUtf8(Utf8ToUtf16BE(s)), s);
    for (TTextEncoding e : {TTextEncoding::Ansi, TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
      TTextEncoding found;
      // The detected encoding must match the one used, so Ansi output must never look as if it had
      // a mark.
      EXPECT_EQ(DecodeTextWithBom(EncodeTextWithBom(s, e), found), s);
      EXPECT_EQ(found, e);
    }
  }
  // U+20AC is stored low byte first in UTF-16LE.
  EXPECT_EQ(Utf8ToUtf16LE("A€"), std::string("A\0\xAC\x20", 4));
  // A character above U+FFFF becomes a surrogate pair of four bytes.
  EXPECT_EQ(Utf8ToUtf16BE("𝄞"), "\xD8\x34\xDD\x1E");
}

TEST(TextCodec, AnsiIsUtf8WithWindows1252Fallback) {
  EXPECT_EQ(AnsiCharset(), "UTF-8");
  EXPECT_EQ(AnsiToUtf8("Gr\xC3\xBC\xC3\x9F" "e"), "Grüße");        // valid UTF-8 passes
  // Bytes that are not valid UTF-8 are read as Windows-1252.
  EXPECT_EQ(AnsiToUtf8("M\xFCller \x80 \x93q\x94"), "Müller € “q”");  // read as Windows-1252
  // Bytes that Windows-1252 leaves undefined map to the C1 code points of the same value.
  EXPECT_EQ(AnsiToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D");               // undefined bytes keep their C1 value
  EXPECT_EQ(Utf8ToAnsi("Grüße"), "Grüße");
}

TEST(TextCodec, NamedCodePages) {
  EXPECT_EQ(ConvertToUtf8("M\x81ller \x9C", "CP850"), "Müller £");
  EXPECT_EQ(ConvertFromUtf8("Müller £", "CP850"), "M\x81ller \x9C");
  EXPECT_EQ(ConvertFromUtf8("Müller €", "CP1252"), "M\xFCller \x80");
  // A character the code page cannot hold becomes '?'.
  EXPECT_EQ(ConvertFromUtf8("a日b", "CP1252"), "a?b");  // not representable
  EXPECT_TRUE(IsKnownCodePage("CP1252"));
  EXPECT_FALSE(IsKnownCodePage("NO-SUCH-CODEPAGE"));
  // An unknown code page falls back to ANSI, so the invalid byte 0xFC goes through the
  // Windows-1252 fallback.
  EXPECT_EQ(ConvertToUtf8("M\xFCller", "NO-SUCH-CODEPAGE"), "Müller");  // falls back to ANSI
}

TEST(TextCodec, InvalidInputIsReplacedNotFatal) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A trailing odd byte cannot form a UTF-16 unit and becomes U+FFFD.
  EXPECT_EQ(Utf16LEToUtf8(std::string("A\0B", 3)), "A" + fffd);                     // odd length
  EXPECT_EQ(Utf16LEToUtf8(std::string("\x00\xD8" "C\0", 4)), fffd + "C");           // lone surrogate
  EXPECT_EQ(Utf8ToUtf16LE("a\xFF" "b"), std::string("a\0\xFD\xFF" "b\0", 6));
  EXPECT_EQ(SanitizeUtf8("x\xC3"), "x" + fffd);
  TTextEncoding e;
  EXPECT_EQ(DecodeTextWithBom("\xEF\xBB\xBF" "a\xFE", e), "a" + fffd);
  EXPECT_EQ(e, TTextEncoding::Utf8);
  // One byte is too short for any mark, so it is read as ANSI via the Windows-1252 fallback.
  EXPECT_EQ(DecodeTextWithBom("\xFF", e), "ÿ");  // a single byte is no mark
  EXPECT_EQ(e, TTextEncoding::Ansi);
}
