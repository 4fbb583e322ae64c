#pragma once
// Opening packed and encrypted backup files (.gz, .gze, .enc) with the
// restore program by double-click: a desktop entry and a MIME package in
// the user's data folder, and the program as their default application.
#include <string>

// Registers ProgramPath for the three extensions; false when the files
// could not be written.
bool RegisterFileAssociations(const std::string& ProgramPath);
// Removes exactly what RegisterFileAssociations wrote.
bool RemoveFileAssociations();
// The desktop entry is present.
bool FileAssociationsRegistered();
