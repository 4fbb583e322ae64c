#pragma once
// Names and locks of the temporary destinations of the copy workers:
// "." + name + ".avtmp-XXXXXX" beside the target (the name cut to 200
// bytes, XXXXXX six letters or digits).
//
// A run that is killed leaves such a file behind; the next run that writes
// into the folder removes it. What tells a leftover from the file of a run
// that is still going (two restores into one folder) is a lock: a worker
// holds an exclusive flock on its temporary file from before the file has
// a name (an unnamed file is locked, then linked) until it is committed or
// removed, and the kernel drops the lock when the process ends, however it
// ends. A file that is created with its name (no unnamed files on that file
// system) is checked after locking to still be under that name, which
// closes the moment between creating and locking. Ages or process ids
// would not do: a paused run keeps an old file for hours, and a process id
// says nothing about another machine writing into a shared folder.
#include <string>
#include <string_view>

// dir + "." + name + ".avtmp-XXXXXX" for Dest, the name cut to leave room
// for the prefix and suffix within the 255-byte name limit.
std::string TemporaryNameFor(const std::string& Dest);
// Fills the six X of such a name with random letters; false when the
// system gave no random bytes.
bool RandomizeTemporaryName(std::string& Name);

// Whether a directory entry's name has the form above (TemporaryNameFor
// makes them).
bool IsTempDestinationName(std::string_view Name);

// Locks the worker's open temporary file Fd (not yet named). False only
// when another holder has it; a file system without locks gives true.
bool LockTempDestination(int Fd);
// Locks Fd, created under Name, and checks that Name is still that file:
// false when a cleaner took it first (the caller makes another).
bool LockNamedTempDestination(int Fd, const std::string& Name);

// Removes leftovers in Dir: entries named as above that are regular files
// of this user and that nobody holds locked. Number removed.
int RemoveStaleTempDestinations(const std::string& Dir);
// The same once per process and folder: within a process every temporary
// file is removed or committed, leftovers come from processes that ended.
void RemoveStaleTempDestinationsOnce(const std::string& Dir);
