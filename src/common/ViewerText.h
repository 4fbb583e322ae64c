#pragma once
// Reading and decoding a file for the text viewer: the whole file at once,
// zero bytes dropped, the byte-order mark or a chosen code page deciding the
// encoding.
#include <cstdint>
#include <string>

// Files of this size or more are not loaded.
inline constexpr int64_t ViewerFileLimit = int64_t(2) << 30;  // 2 GiB

// Reads Name whole into Data: 0, ERROR_FILE_TOO_LARGE for a file of
// ViewerFileLimit bytes or more, or the Windows code of the failure.
int ReadViewerFile(const std::string& Name, std::string& Data);

struct TViewerText {
  std::string Text;             // UTF-8
  bool CodePageFailed = false;  // the chosen code page failed: Text is the ANSI reading
};

// CodePage <= 0: a byte-order mark (UTF-8, UTF-16 LE/BE) decides and is
// dropped, without one the bytes are ANSI. CodePage > 0: that code page,
// its own mark dropped; when it cannot convert the data they are read as
// ANSI. Zero characters never show: zero bytes are dropped before decoding
// (except for UTF-16, whose bytes are half zeros) and zero characters after.
TViewerText DecodeViewerText(std::string Data, int CodePage);
