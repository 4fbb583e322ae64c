#pragma once
// Replaces a file in one step: the new content goes to a temporary file in
// the same directory, is flushed to disk and then renamed over the target,
// so a crash leaves either the old or the new file, never a torn one.
#include <functional>
#include <string>

// Returns 0 or an errno value. A symbolic link is followed: the file it
// points to is replaced. An existing file keeps its permission bits; a new
// one gets 0666 less the umask. On failure the temporary file is removed and
// the target is left as it was.
int AtomicWriteFile(const std::string& path, const std::string& bytes);

// The same with the content written by Write to the open temporary file
// (a descriptor); Write returns 0 or an errno value. For content too large
// to hold in memory.
int AtomicWriteFileWith(const std::string& path, const std::function<int(int fd)>& Write);
