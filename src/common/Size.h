#pragma once
#include <cstdint>
#include <string>

// A byte count as text with a binary unit ("1.50 KiB"); decimalSeparator is
// the user's (the locale's) separator.
std::string SizeText(uint64_t bytes, char decimalSeparator = '.');
