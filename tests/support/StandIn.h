#pragma once
// The stand-in main program (tests/support/standin/Arcavo.cpp) for tests
// that start the main program.
#include <string>
#include <vector>

// Path of the built stand-in.
std::string StandInProgram();

// Copies the stand-in into Dir as "Arcavo" (mode 0755), where
// FindMainProgram finds it when Dir is the current or the program folder;
// returns the copy's path.
std::string PlaceStandIn(const std::string& Dir);

// The calls in a record file (ARCAVO_STANDIN_RECORD): each call's arguments.
std::vector<std::vector<std::string>> ReadStandInCalls(const std::string& RecordFile);
