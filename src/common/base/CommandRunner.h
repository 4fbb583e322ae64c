#pragma once
// Runs a helper program and collects its standard output, for the few
// desktop facts that are only available through such programs.
#include <functional>
#include <string>
#include <vector>

// Runs Argv (Argv[0] searched in PATH) with no input and standard error
// discarded; true when it exited with 0 within TimeoutMs, Output holding
// what it wrote to standard output (at most 64 KiB). A program that takes
// longer is killed.
bool RunCommand(const std::vector<std::string>& Argv, std::string& Output, int TimeoutMs);

using TCommandRunner = std::function<bool(const std::vector<std::string>& Argv, std::string& Output)>;
