#pragma once
// Command-line reading shared by all tools. A switch starts with '/' or '-';
// callers strip that character before matching. A switch may be abbreviated
// to any prefix of its keyword, and a value follows the first ':'.
#include <string>
#include <vector>

// True when Switch, in lower case, is a prefix of Keyword (an empty switch
// matches every keyword).
bool OptionMatches(const std::string& Switch, const std::string& Keyword);

// True when Switch holds ':' and the text before the first ':' matches
// Keyword; Switch is then replaced by the text after that ':'.
bool ReadOptionValue(std::string& Switch, const std::string& Keyword);

// Replaces every %NAME% by the value of environment variable NAME (empty when
// unset); scanning goes on after the closing '%'. A lone '%' stays.
std::string ExpandEnvironmentVariables(const std::string& Text);

// True when the parameter is a switch ("/x" or "-x").
bool IsSwitch(const std::string& Param);

// The program's parameters, without the program name (argv[0]).
void SetProgramArguments(int argc, char** argv);
void SetProgramArguments(std::vector<std::string> args);
const std::vector<std::string>& ProgramArguments();
