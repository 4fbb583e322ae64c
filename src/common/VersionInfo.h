#pragma once
// The programs' version strings and the texts built from them.
#include "common/ProcessValues.h"

#include <string>

// Fills Info from the version note of an ELF file (values right-trimmed).
// False when the file cannot be read or carries no version note.
bool GetFileVersion(const std::string& FileName, TFileVersionInfo& Info);
// The same from a file image in memory.
bool GetFileVersionFromBuffer(const void* Data, size_t Size, TFileVersionInfo& Info);

// "Version" (translated), a blank and the first Count components of the
// program's file version (at least one component is kept).
std::string VersionText(int Count);

// " - 64-bit" or " - 32-bit", after Is64BitProcess().
std::string BitnessSuffix();

inline constexpr int FirstCopyrightYear = 2006;
// "2006-<Year> "
std::string CopyrightYearsText(int Year);

// The texts of a main form after reading the program's version.
struct TProgramVersionTexts {
  std::string NameWithVersion;  // InternalName (VersionText(3))
  std::string ProgramDate;      // executable's last-write date, short date
  std::string VersionLabel;     // InternalName + BitnessSuffix (VersionText(3))
};

// Reads the running executable's version into ProgramVersionInfo (the
// built-in name, version and copyright when it has none; the built-in name
// also when its InternalName is empty), sets CopyrightYears and returns
// the display texts.
TProgramVersionTexts LoadProgramVersion(const std::string& BuiltInName);
// The same for a given executable file.
TProgramVersionTexts LoadProgramVersion(const std::string& BuiltInName, const std::string& ExeFile);
