#pragma once
// Splitting a command string into its arguments. It sits in base because
// the process layer starts programs from such strings.
#include <string>
#include <vector>

// Splits a command string into its arguments by the rules of the Microsoft
// C runtime: blanks and tabs separate arguments outside quotes; '"' toggles
// quoting; "" inside quotes is one literal quote; 2n backslashes before a
// quote give n backslashes and the quote acts as above, 2n+1 backslashes
// give n backslashes and a literal quote; other backslashes are literal.
// The first argument follows the same rules as the others.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);
