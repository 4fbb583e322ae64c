#pragma once
// Symbolic links restored as links: the link text unchanged, as cp -a
// keeps it; what it points to is never opened.
#include "common/fs/FileTimes.h"

#include <string>

// Makes a link with the text Target at Dest under a temporary name first,
// then renamed over Dest (an existing file or link is replaced only with
// Overwrite; a folder never). MTime (0: none) becomes the link's own time.
// 0 or a Windows error code.
int RestoreSymlink(const std::string& Target, const std::string& Dest, bool Overwrite, FILETIME MTime);

// The backed-up link Source restored as a link at Dest with its own text
// and time (RestoreSymlink with Overwrite). 0 or a Windows error code.
int CopyLink(const std::string& Source, const std::string& Dest);
