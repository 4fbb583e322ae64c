#pragma once
// The lines avrestore-cli --list and --versions print (as "unzip -l" does:
// a header, a line per file, the totals).
#include "restore/engine/BackupListing.h"

#include <cstdint>
#include <string>
#include <vector>

std::string ListingHeader();
std::string ListingLine(const TListedFile& file);
std::string ListingTotals(uint64_t files, uint64_t bytes);

// A version's line and, below it, the command line that restores it.
std::string VersionHeader();
std::string VersionLines(const TFileVersion& version);

// words joined for a POSIX shell, each quoted where it needs it.
std::string ShellLine(const std::vector<std::string>& words);
