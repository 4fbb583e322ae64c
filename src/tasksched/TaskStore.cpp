/*
 * Maps task folders and names onto files under a root directory and reads and writes them. Each
 * task is a "<name>.xml" document with a "<name>.state" key=value file and a "<name>.lock" file
 * beside it. FolderDir turns a backslash task folder into a directory, and every path method
 * builds on it, so folder names never climb above the root. Writes create the directory first and
 * then go through AtomicWriteFile; failures return errno values and success returns 0. TStateLock
 * holds an exclusive flock on the lock file for as long as it lives.
 */
#include "tasksched/TaskStore.h"

#include "common/base/AtomicFile.h"
#include "common/base/StrUtils.h"
#include "common/fs/FileUtils.h"
#include "platform/SpecialFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// 4 << 20 is 4 MiB; ReadSmallFile refuses anything larger with EFBIG instead of loading it.
constexpr std::streamsize MaxTaskFile = 4 << 20;  // far above any real task document

// Folders true lists subdirectories, leaving out symlinked ones; otherwise it lists regular files
// ending in ".xml" with the suffix cut, so "Backup.xml" gives "Backup" and a bare ".xml" fails the
// size check. The error_code overloads make a missing directory yield an empty list rather than
// throw.
std::vector<std::string> Entries(const std::string& dir, bool folders) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (folders) {
      if (e.is_directory(ec) && !e.is_symlink(ec)) names.push_back(name);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && e.is_regular_file(ec)) {
      names.push_back(name.substr(0, name.size() - 4));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Fills Out with the whole file and returns 0, or returns an errno code: the open failure, EFBIG
// above MaxTaskFile, or EIO on a short read.
int ReadSmallFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno ? errno : ENOENT;
  in.seekg(0, std::ios::end);
  const std::streamsize size = in.tellg();
  if (size > MaxTaskFile) return EFBIG;
  in.seekg(0);
  out.assign(static_cast<size_t>(std::max<std::streamsize>(size, 0)), '\0');
  in.read(out.data(), size);
  return in.gcount() == size ? 0 : EIO;
}

// A file that is already gone counts as removed, so removing a task twice still returns 0.
int RemoveFile(const std::string& path) {
  return std::remove(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Full precision for the times, so a stored state reads back equal.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

// Splits at the last backslash. "\Sub\Name" gives "\Sub" and "Name", "\Name" gives the root "\"
// because the slash is at index 0, and a path without a backslash lands in the root.
void SplitTaskPath(const std::string& path, std::string& Folder, std::string& Name) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) {
    Folder = "\\";
    Name = path;
  } else {
    Folder = slash == 0 ? "\\" : path.substr(0, slash);
    Name = path.substr(slash + 1);
  }
}

// A separator is added only when Folder lacks a trailing one: ("\", "A") gives "\A", ("\Sub", "A")
// gives "\Sub\A", and an empty folder gives "\A".
std::string JoinTaskPath(const std::string& folder, const std::string& name) {
  return (folder.empty() || folder.back() != '\\' ? folder + "\\" : folder) + name;
}

TTaskStore::TTaskStore(std::string root) : FRoot(std::move(root)) {}

std::string TTaskStore::DefaultRoot() { return SpecialFolder(TSpecialFolder::LocalAppData) + "/Arcavo6/tasks"; }

std::string TTaskStore::FolderDir(const std::string& folder) const {
  // Empty parts from leading or doubled backslashes are dropped too, so "\Sub\..\X" maps to Root +
  // "/Sub/X" and "\" maps to the root itself.
  std::string dir = FRoot;
  // Only names below the root: "." and ".." never leave the store.
  for (const std::string& part : SplitString(folder, '\\'))
    if (!part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos) dir += "/" + part;
  return dir;
}

std::vector<std::string> TTaskStore::TaskNames(const std::string& folder) const {
  return Entries(FolderDir(folder), false);
}

std::vector<std::string> TTaskStore::FolderNames(const std::string& folder) const {
  return Entries(FolderDir(folder), true);
}

std::string TTaskStore::FindName(const std::string& folder, const std::string& name) const {
  for (const std::string& n : TaskNames(folder))
    if (SameText(n, name)) return n;
  return {};
}

std::string TTaskStore::XmlPath(const std::string& folder, const std::string& name) const {
  return FolderDir(folder) + "/" + name + ".xml";
}

bool TTaskStore::Exists(const std::string& folder, const std::string& name) const {
  return FileExists(XmlPath(folder, name));
}

std::string TTaskStore::StatePath(const std::string& folder, const std::string& name) const {
  return FolderDir(folder) + "/" + name + ".state";
}

int TTaskStore::ReadXml(const std::string& folder, const std::string& name, std::string& Xml) const {
  return ReadSmallFile(XmlPath(folder, name), Xml);
}

int TTaskStore::WriteXml(const std::string& folder, const std::string& name, const std::string& xml) const {
  // A new task's folder may not exist yet, so its directory is created first; errno is returned
  // when set, else EACCES.
  if (!ForceDirectories(FolderDir(folder))) return errno ? errno : EACCES;
  return AtomicWriteFile(XmlPath(folder, name), xml);
}

// Parsing is lenient: lines without "=", empty values, values with trailing text, non-finite
// values, out-of-range integers and unknown keys are skipped, leaving defaults. A repeated key
// keeps the later value; "Pid=-3" is dropped while "Pid=12" sets 12.
TStoredRunState TTaskStore::ReadState(const std::string& folder, const std::string& name) const {
  TStoredRunState s;
  std::string text;
  if (ReadSmallFile(StatePath(folder, name), text) != 0) return s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !std::isfinite(v)) continue;
    if (key == "LastRunTime") s.LastRunTime = v;
    else if (key == "LastResult" && v >= INT32_MIN && v <= INT32_MAX) s.LastResult = static_cast<int32_t>(v);
    else if (key == "Pid" && v >= 0 && v <= INT32_MAX) s.Pid = static_cast<int>(v);
    else if (key == "LastCheck") s.LastCheck = v;
    else if (key == "MissedRuns" && v >= 0 && v <= INT32_MAX) s.MissedRuns = static_cast<int>(v);
  }
  return s;
}

int TTaskStore::WriteState(const std::string& folder, const std::string& name, const TStoredRunState& state) const {
  if (!ForceDirectories(FolderDir(folder))) return errno ? errno : EACCES;
  const std::string text = "LastRunTime=" + Number(state.LastRunTime) + "\nLastResult=" +
                           std::to_string(state.LastResult) + "\nPid=" + std::to_string(state.Pid) +
                           "\nLastCheck=" + Number(state.LastCheck) + "\nMissedRuns=" +
                           std::to_string(state.MissedRuns) + "\n";
  return AtomicWriteFile(StatePath(folder, name), text);
}

// All three removals are tried even when one fails; the first nonzero code, in XML, state, lock
// order, is returned.
int TTaskStore::Remove(const std::string& folder, const std::string& name) const {
  const int a = RemoveFile(XmlPath(folder, name));
  const int b = RemoveFile(StatePath(folder, name));
  const int c = RemoveFile(LockPath(folder, name));
  return a ? a : b ? b : c;
}

std::string TTaskStore::LockPath(const std::string& folder, const std::string& name) const {
  return FolderDir(folder) + "/" + name + ".lock";
}

TStateLock::TStateLock(const TTaskStore& store, const std::string& folder, const std::string& name) {
  FFd = open(store.LockPath(folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (FFd >= 0) {
    // flock waits until no other holder remains; an interrupting signal retries, while any other
    // failure leaves the file open but unlocked.
    while (flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

TStateLock::~TStateLock() {
  if (FFd >= 0) close(FFd);
}
