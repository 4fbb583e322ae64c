/*
 * Tests the text encryption helpers. EncryptText puts a length prefix before the text, encrypts
 * the bytes under a non-empty key, and armours the result as hex or Ascii85; DecryptText undoes
 * each step. The cases pin the prefix encoding, standard Ascii85 groups, the bytes a key's mode
 * adds, padding to a fixed length, and the inputs that decrypt to an empty string.
 */
#include "common/crypto/CryptText.h"

#include "common/base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(EncryptText, PlainPrefixAndArmour) {
  // With an empty key nothing is encrypted. A length of 1 becomes the prefix byte 0x22 and 'A' is
  // 0x41, so the hex is "2241".
  EXPECT_EQ(EncryptText("", "A", 1, true), "2241");
  EXPECT_EQ(EncryptText("", "", 0, true), "");
  struct Case { int prefix; const char* hexStart; };
  // The cases show a one-byte prefix of length + 33 up to 222: 0 gives 0x21 and 222 gives 0xFF.
  // From 223 on the prefix is two big-endian bytes, so 223 gives 00DF and 8191 gives 1FFF. A
  // length of 8192 or a negative one throws.
  const Case cases[] = {{0, "21"}, {222, "FF"}, {223, "00DF"}, {256, "0100"}, {8191, "1FFF"}};
  for (const auto& c : cases) {
    // A prefix of 0 still gets one 'x' of text. Decryption keeps only as many characters as the
    // prefix says, so that 'x' comes back empty.
    std::string text(static_cast<size_t>(c.prefix ? c.prefix : 1), 'x');
    std::string hex = EncryptText("", text, c.prefix, true);
    EXPECT_EQ(hex.substr(0, std::string(c.hexStart).size()), c.hexStart) << c.prefix;
    EXPECT_EQ(DecryptText("", hex, true), text.substr(0, static_cast<size_t>(c.prefix)));
  }
  EXPECT_THROW(EncryptText("", "x", 8192, true), Exception);
  EXPECT_THROW(EncryptText("", "x", -1, true), Exception);
}

TEST(Ascii85, StandardGroups) {
  struct Case { std::string bytes; const char* text; };
  // Four zero bytes are written as "z". A partial group of n bytes becomes n + 1 characters, so
  // two zero bytes give "!!!" and five give "z" then "!!".
  const Case cases[] = {
      {"Man ", "9jqo^"}, {"sure.", "F*2M7/c"}, {std::string(4, '\0'), "z"},
      {std::string(2, '\0'), "!!!"}, {std::string("\0\0\0\0\0", 5), "z!!"},
      {"\xFF\xFF\xFF\xFF", "s8W-!"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ascii85Encode(c.bytes), c.text);
    std::string back;
    ASSERT_TRUE(Ascii85Decode(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes) << c.text;
  }
  // Every length of partial group round-trips.
  std::string bytes;
  // Each byte is appended after its round, so lengths 0 to 11 cover every remainder of a four-byte
  // group.
  for (int n = 0; n < 12; ++n, bytes += static_cast<char>(n * 37)) {
    std::string back;
    ASSERT_TRUE(Ascii85Decode(Ascii85Encode(bytes), back));
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  // These are rejected: a group above the 32-bit range ("s8W-\"" is one past the largest, and
  // "uuuuu"), a character outside the alphabet, a lone trailing character and a line break.
  for (const char* bad : {"s8W-\"", "uuuuu", "ab~de", "9jqo^a", "ab\ncd"})
    EXPECT_FALSE(Ascii85Decode(bad, out)) << bad;
  // A pair holding a non-hex digit becomes a zero byte and a dangling last character is dropped,
  // so "4G41x" gives NUL then 'A'.
  EXPECT_EQ(HexDecode("4G41x"), std::string("\0A", 2));
}

TEST(EncryptText, RoundTripWithKeys) {
  const std::string texts[] = {"a", "pässwörd €", std::string(300, 'L')};
  const std::string keys[] = {"", "k", std::string(20, 'q'), std::string(40, 'r'),
                              std::string(60, 's')};
  for (const auto& key : keys) {
    for (const auto& text : texts) {
      for (bool hex : {true, false}) {
        // The prefix is the full length, so the whole text must come back. This holds for every
        // key length, for multi-byte UTF-8, and for the 300-byte text whose prefix takes two
        // bytes.
        std::string armoured = EncryptText(key, text, static_cast<int>(text.size()), hex);
        EXPECT_EQ(DecryptText(key, armoured, hex), text) << key.size() << " " << text.size();
      }
    }
  }
  // Encrypted: header and MAC of the key's mode around the prefixed text.
  EXPECT_EQ(EncryptText("k", "abc", 3, true).size(), 2u * (10 + 4 + 10));
  // Hex doubles the byte count. A 1-byte key adds a 10-byte header and a 10-byte MAC around the
  // prefix plus "abc", giving 2 × 24. A 40-byte key's header is 14 bytes instead.
  EXPECT_EQ(EncryptText(std::string(40, 'r'), "abc", 3, true).size(), 2u * (14 + 4 + 10));
  // Salts are random: the same text encrypts differently each time.
  EXPECT_NE(EncryptText("k", "abc", 3, true), EncryptText("k", "abc", 3, true));
}

TEST(EncryptPaddedText, FillsTheLength) {
  const std::string key(48, 'z');  // mode 3: 28 bytes of header and MAC
  for (bool hex : {true, false}) {
    // The 28 bytes of header and MAC plus the 32 padded bytes make 60 bytes, which is 120
    // characters in hex.
    std::string armoured = EncryptPaddedText(key, "secret", 32, hex);
    // 60 bytes: whole Ascii85 groups, 5 characters each unless a zero group.
    const size_t zeros = static_cast<size_t>(std::count(armoured.begin(), armoured.end(), 'z'));
    EXPECT_EQ(armoured.size(), hex ? 120u : 75u - 4 * zeros);
    EXPECT_EQ(DecryptText(key, armoured, hex), "secret");
  }
  std::string plain = HexDecode(EncryptPaddedText("", "secret", 32, true));
  ASSERT_EQ(plain.size(), 32u);
  // Unencrypted, the prefix 0x27 is 6 + 33 for "secret", and each of the 25 padding bytes lies
  // between 33 and 96.
  EXPECT_EQ(plain.substr(0, 7), "\x27secret");
  for (char c : plain.substr(7)) EXPECT_TRUE(c >= 33 && c <= 96) << int(c);
  // Cut to the length, never inside a UTF-8 character.
  EXPECT_EQ(DecryptText("", EncryptPaddedText("", "abcdefgh", 4, true), true), "abcd");
  // A limit of 3 would split the second two-byte character, so only the first one survives.
  EXPECT_EQ(DecryptText(key, EncryptPaddedText(key, "\xC3\xA4\xC3\xA4", 3, false), false),
            "\xC3\xA4");
  // An empty text gives an empty result, not a padded one.
  EXPECT_EQ(EncryptPaddedText(key, "", 32, true), "");
}

TEST(DecryptText, BadInputGivesEmptyText) {
  const std::string good = EncryptText("key", "password", 8, false);
  std::string damaged = good;
  // One Ascii85 character is swapped for another valid one, so the armour still decodes but the
  // bytes no longer authenticate.
  damaged[20] = damaged[20] == '!' ? '"' : '!';
  struct Case { const char* key; std::string text; bool hex; };
  const Case cases[] = {
      {"key", "", false},
      {"wrong", good, false},
      {"key", damaged, false},
      {"key", good.substr(0, good.size() - 5), false},  // cut
      {"key", "~~~~~", false},
      {"key", "uuuuu", false},
      {"key", "00112233", true},                          // shorter than header + MAC
      {"key", std::string(56, 'G'), true},                // invalid hex: zero bytes
      {"", "25", true},                                   // length 4, no text
      {"", "00", true},                                   // two-byte prefix cut short
      {"", "!", false},
  };
  // Each of these fails, from a wrong key to a prefix longer than the text after it. Each one
  // returns "" rather than throwing.
  for (const auto& c : cases) EXPECT_EQ(DecryptText(c.key, c.text, c.hex), "") << c.text;
  EXPECT_EQ(DecryptText("key", good, false), "password");
}
