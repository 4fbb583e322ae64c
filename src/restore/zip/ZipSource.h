#pragma once
// A source folder that is a zip archive or a folder inside one
// (".../backup.zip" or ".../backup.zip/dir").
#include <string>

// True when path ends with ".zip" or holds ".zip/" (extension compared
// without regard to case) at a point that is not an existing directory, or
// when a file on the path, named otherwise, holds a zip archive.
// archive gets the path up to and including ".zip", inner the rest without
// leading or trailing delimiter (empty for the archive itself).
bool SplitZipSource(const std::string& path, std::string& archive, std::string& inner);
bool IsZipSource(const std::string& path);
