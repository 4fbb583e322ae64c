#pragma once
// Encrypted text strings, used to keep passwords in settings files.
//
// Plain bytes: a length prefix (one byte length + 33 below 223, else two
// bytes: high 5 bits, low byte), then the text. With a key they become an
// encrypted stream (mode from the key length, no container header). The
// result is armoured as upper-case hex or as Ascii85 without delimiters.
#include <string>

// PrefixLength must be 0..8191; throws Exception otherwise. Empty Text gives "".
std::string EncryptText(const std::string& Key, const std::string& Text, int PrefixLength,
                        bool AsHex);
// Cuts Text to Length bytes (at a character boundary) and pads it with random
// characters '!'..'`' so that the plain bytes fill Length bytes.
std::string EncryptPaddedText(const std::string& Key, const std::string& Text, int Length,
                              bool AsHex);
// Any failure (bad armour, wrong key, damaged data, bad length) gives "".
std::string DecryptText(const std::string& Key, const std::string& Armoured, bool FromHex);

// Armour helpers. Ascii85: full zero groups as "z", a final group of n < 4
// bytes as its first n + 1 digits (zero-filled); the decoder fills such a
// group with "u" digits. Decoding returns false on invalid input.
std::string HexEncode(const std::string& Bytes);
std::string HexDecode(const std::string& Text);  // invalid pair gives 0
std::string Ascii85Encode(const std::string& Bytes);
bool Ascii85Decode(const std::string& Text, std::string& Bytes);
