#pragma once
// How the scans report to the status window and learn that they should
// stop. Every member may be empty.
#include <cstddef>
#include <functional>
#include <string>

struct TScanCallbacks {
  // Polled before each directory entry; true stops the scan. A pause can
  // simply wait inside it.
  std::function<bool()> Stopped;
  // The status line ("Scan for files in ...", the directory being read).
  std::function<void(const std::string& Text)> Status;
  // Files found so far, once per directory.
  std::function<void(size_t Found)> Counter;

  bool Stop() const { return Stopped && Stopped(); }
  void ShowStatus(const std::string& Text) const {
    if (Status) Status(Text);
  }
  void ShowCount(size_t Found) const {
    if (Counter) Counter(Found);
  }
};
