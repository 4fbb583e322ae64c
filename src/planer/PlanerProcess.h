#pragma once
// Starting the main program for a step.
#include <cstdint>
#include <string>

// Starts the program Path (quoted) with Arguments. 0 when it started (and,
// with Wait, ended with exit code 0); the error code of a start that failed;
// after waiting, a non-zero exit code or'ed with 0x20000000.
uint32_t StartProcess(const std::string& Path, const std::string& Arguments, bool Wait);

// Starts the main program detached to open Task for editing. Empty when it
// started, else the system's error text.
std::string StartTaskEditor(const std::string& AvPath, const std::string& Task);
