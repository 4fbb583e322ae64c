#pragma once
// Windows error codes of the file layer. Functions of the file layer and the
// workers return 0 or one of these codes; errno values are mapped here and
// nowhere else.
#include <string>

// The codes the layer produces or recognises, with their Windows names.
inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr int ERROR_NOT_SAME_DEVICE = 17;
inline constexpr int ERROR_NO_MORE_FILES = 18;
inline constexpr int ERROR_SHARING_VIOLATION = 32;
inline constexpr int ERROR_LOCK_VIOLATION = 33;
inline constexpr int ERROR_HANDLE_EOF = 38;
inline constexpr int ERROR_FILE_EXISTS = 80;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_BROKEN_PIPE = 109;
inline constexpr int ERROR_DISK_FULL = 112;
inline constexpr int ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr int ERROR_NEGATIVE_SEEK = 131;
inline constexpr int ERROR_DIR_NOT_EMPTY = 145;
inline constexpr int ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr int ERROR_BAD_FILE_TYPE = 222;  // a FIFO, device or socket where a file is read
inline constexpr int ERROR_FILE_TOO_LARGE = 223;
inline constexpr int ERROR_IO_DEVICE = 1117;
inline constexpr int ERROR_CANT_RESOLVE_FILENAME = 1921;

// errno values without a Windows counterpart are reported as this bit
// (the "customer" bit of Windows codes) or'ed with the errno value, so no
// information is lost and no real Windows code is hit by accident.
inline constexpr int WinErrorErrnoFlag = 0x20000000;

// Windows code of an errno value; 0 stays 0.
int ErrnoToWinError(int err);

// Windows code of the current errno.
int LastWinError();

// errno value that stands for a Windows code (the inverse of the mapping for
// the codes it produces, EIO for others); 0 for 0.
int WinErrorToErrno(int code);

// System text of a Windows code: strerror of the errno it stands for. Codes
// the layer produces itself without an errno (38, 222) get a fixed text.
std::string WinErrorText(int code);
