/*
 * Helpers for the zip reader tests. They find an external program on PATH and skip a test that
 * lacks it, run a shell command inside a folder, and catch the EZipError an action raises. They
 * also read a file's modification time or presence, build fixture entries and make pseudo-random
 * bytes.
 */
#pragma once
// Helpers shared by the zip reader tests.
#include "restore/zip/ZipRead.h"
#include "support/TestEnv.h"
#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  // Walks PATH one entry at a time. An empty entry, such as one made by a leading or doubled
  // colon, is skipped rather than taken as the current folder, and an unset PATH finds nothing.
  for (size_t start = 0, end; start <= p.size(); start = end + 1) {
    end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// name must be a string literal, because it is pasted next to the message literal.
#define REQUIRE_PROGRAM(name) \
  if (!HaveProgram(name)) GTEST_SKIP() << name " is not installed: this peer is not checked"

// Runs a shell command in dir; its exit status.
inline int RunIn(const std::string& dir, const std::string& cmd) {
  // The command's output goes to peer.log inside dir. A result of -1 means the shell did not exit
  // normally, for example because a signal killed it.
  std::string full = "cd '" + dir + "' && " + cmd + " >peer.log 2>&1";
  int rc = std::system(full.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The ZipError of the EZipError that Action raises; 0 if none.
inline uint32_t ZipErrorOf(const std::function<void()>& Action, std::string* Message = nullptr,
                           std::string* SysMsg = nullptr) {
  try {
    Action();
  } catch (const EZipError& e) {
    if (Message) *Message = e.what();
    if (SysMsg) *SysMsg = e.SysErrorMsg;
    return e.ZipError;
  }
  return 0;
}

inline int64_t MTimeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  // Uses lstat, so a dangling symbolic link still counts as existing, whereas MTimeOf follows
  // links through stat.
  return lstat(path.c_str(), &st) == 0;
}

// A fixture entry.
inline TZipFixtureEntry Entry(const std::string& name, const std::string& data, uint16_t method = 8) {
  TZipFixtureEntry e;
  e.Name = name;
  e.Data = data;
  e.Method = method;
  return e;
}

// Bytes that deflate poorly.
inline std::string NoiseBytes(size_t n, uint32_t seed = 1) {
  std::string s(n, '\0');
  // The shift-xor steps would keep a zero state at zero; the +1 makes seed 0 start from 1.
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}
