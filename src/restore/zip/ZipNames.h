#pragma once
// Decoding of the names stored in zip archives, and the rules that keep an
// entry inside the folder it is restored to.
#include <cstdint>
#include <string>
#include <string_view>

// Names written without the UTF-8 flag are in the DOS code page 437: every
// byte becomes its character (as UTF-8), 0x14 and 0x15 the pilcrow and
// section signs.
std::string Cp437ToUtf8(std::string_view Name);

// The stored name bytes as UTF-8: UTF-8 with flag bit 11; otherwise the
// DOS code page, except that archives made on Unix usually store the
// names as they are on disk, UTF-8 today, and are read so when the bytes
// are valid UTF-8.
std::string DecodeZipName(std::string_view Raw, uint16_t GpFlag, uint16_t MadeBy);

// A decoded name as a relative native path: both separators become '/',
// a drive, UNC share or root is removed, "." components are dropped and
// ".." components are resolved. Unsafe is set when a ".." would climb
// above the top; the name then keeps its ".." components (for display)
// and must not be used as a path. A trailing separator (directory entry)
// is kept.
std::string NativeEntryName(std::string_view Decoded, bool& Unsafe);

// Dest joined with the entry's native name, or false if the name is
// unsafe or empty.
bool EntryDestination(const std::string& DestDir, std::string_view EntryName, std::string& Path);
