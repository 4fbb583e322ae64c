#pragma once
// Text conversions between UTF-8 (the engine's string form) and the
// encodings found in files: UTF-16, the "ANSI" code page and named code
// pages (iconv names such as "CP1252" or "CP850"). Invalid input never
// fails: undecodable bytes become U+FFFD, unencodable characters '?'.
#include <string>
#include <string_view>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The character set that plays the role of the Windows ANSI code page: the
// locale's character set, UTF-8 for the C locale and UTF-8 locales.
std::string AnsiCharset();

std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf16BEToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LE(std::string_view utf8);
std::string Utf8ToUtf16BE(std::string_view utf8);

// Bytes in the ANSI code page. With a UTF-8 ANSI set, valid UTF-8 passes
// through and anything else is read as Windows-1252, the code page files
// written on Windows usually have.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);

// Conversions over iconv names; an unknown name falls back to ANSI.
std::string ConvertToUtf8(std::string_view bytes, const std::string& codePageName);
std::string ConvertFromUtf8(std::string_view utf8, const std::string& codePageName);
bool IsKnownCodePage(const std::string& codePageName);

// Replaces invalid UTF-8 sequences by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

// Decodes file content by its byte-order mark (EF BB BF, FF FE, FE FF; the
// mark is dropped); without one the bytes are ANSI.
std::string DecodeTextWithBom(std::string_view bytes, TTextEncoding& encoding);
// The reverse: the mark followed by the encoded text (ANSI has no mark).
std::string EncodeTextWithBom(std::string_view utf8, TTextEncoding encoding);
