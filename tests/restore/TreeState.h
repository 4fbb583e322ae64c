#pragma once
// The state of a folder tree as a run that writes nothing must leave it:
// every entry with its kind, size and time (a file made and removed again
// changes its folder's time).
#include <filesystem>
#include <map>
#include <set>
#include <string>

inline std::map<std::string, std::string> TreeState(const std::string& root,
                                                    const std::set<std::string>& ignoredTopNames = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().parent_path() == fs::path(root) && ignoredTopNames.count(e.path().filename().string())) continue;
    const auto st = fs::symlink_status(e.path());
    std::string v = std::to_string(static_cast<int>(st.type()));
    if (fs::is_regular_file(st)) v += "/" + std::to_string(fs::file_size(e.path()));
    if (!fs::is_symlink(st)) v += "/" + std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
    state[e.path().string()] = v;
  }
  return state;
}
