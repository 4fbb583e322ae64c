/*
 * Finds the program built at AV_STANDIN_PROGRAM, copies it into a folder under the fixed name it
 * is searched for by, and reads back the argument lists it wrote to its record file.
 */
#include "support/StandIn.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::string StandInProgram() { return AV_STANDIN_PROGRAM; }

std::string PlaceStandIn(const std::string& Dir) {
  const fs::path target = fs::path(Dir) / "Arcavo";
  fs::copy_file(StandInProgram(), target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms(0755));
  return target.string();
}

std::vector<std::vector<std::string>> ReadStandInCalls(const std::string& RecordFile) {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(RecordFile);
  std::vector<std::string> call;
  std::string line;
  while (std::getline(in, line)) {
    // Each call ends at an empty line. Lines after the last empty line are not returned.
    if (line.empty()) {
      calls.push_back(std::move(call));
      call.clear();
    } else {
      call.push_back(line);
    }
  }
  return calls;
}
