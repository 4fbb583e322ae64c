#pragma once
// A shipped German catalogue compiled with msgfmt where the start-up code
// looks for it: root/locale/de/LC_MESSAGES/<domain>.mo. Needs AV_SOURCE_DIR.
#include <cstdlib>
#include <filesystem>
#include <string>

// The msgfmt command that failed, or "" when the catalogue is in place.
inline std::string CompileGermanCatalogue(const std::string& root, const std::string& domain) {
  const std::string dir = root + "/locale/de/LC_MESSAGES";
  std::filesystem::create_directories(dir);
  const std::string cmd = "msgfmt --check-format -o '" + dir + "/" + domain + ".mo' '" AV_SOURCE_DIR
                          "/locale/de/LC_MESSAGES/" + domain + ".po'";
  return std::system(cmd.c_str()) == 0 ? std::string() : cmd;
}
