/*
 * Reads and writes whole files in binary mode, so the bytes pass through unchanged, without
 * newline translation.
 */
#include "support/FixtureFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& data) {
  // trunc drops any old content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}
