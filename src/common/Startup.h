#pragma once
// The start-up sequence every tool runs before it creates a window.
#include <string>
#include <vector>

// ProgramDir (with trailing '/') and ProgramName (file name without
// extension) from the executable's path.
void InitProgramPaths(const std::string& ExecutablePath);

// Keeps the arguments, sets the program paths from the running executable,
// finds the settings folder ("IniPath" or "Arcavo6/") and runs
// InitTranslation with "Arcavo.cfg" and Domains.
void StartProgram(int argc, char** argv, const std::vector<std::string>& Domains);
