#pragma once
// Whole-file helpers of the fixture writers; no test framework needed, so
// the sample-backup generator can use them too.
#include <string>

std::string ReadFileBytes(const std::string& path);
// Throws std::runtime_error when the file cannot be written.
void WriteFileBytes(const std::string& path, const std::string& data);
