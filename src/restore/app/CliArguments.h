#pragma once
// Command line of avrestore-cli:
//   avrestore-cli [options] SOURCE TARGET
// SOURCE is a backup directory, a zip archive or a folder inside one
// (".../backup.zip/dir"); TARGET the destination directory.
#include "restore/RestoreOptions.h"
#include "restore/app/CliOptions.h"

#include <string>
#include <vector>

// Exit status of avrestore-cli.
enum TCliExitCode {
  exOk = 0,          // no errors
  exSomeFailed = 1,  // some files failed
  exUsage = 2,       // unusable arguments, missing source, destination refused
  exStopped = 3,     // stopped before the end
};

struct TCliArguments {
  TRestoreOptions Options;  // Source, Target and LogName are absolute
  // For a zip source: the archive and the folder inside it ("" for its root).
  bool ZipSource = false;
  std::string SourceArchive;
  std::string SourceInner;
  std::string PasswordFile;  // absolute; empty when not given
  bool Json = false;  // machine output: one JSON object per line
  bool List = false;  // list what a restore would take, restore nothing
  std::string Versions;  // list the versions of this file (relative to SOURCE)
  bool Quiet = false;
  bool Yes = false;
  bool Help = false;     // print CliUsageText, exit 0
  bool Version = false;  // print the version, exit 0
};

struct TCliParseResult {
  bool Ok = false;
  TCliArguments Args;
  std::string Error;  // when !Ok: what is wrong (exit status 2)
};

// args without the program name; relative paths are taken against
// currentDir. Options and values may be written "--opt VALUE" or
// "--opt=VALUE"; "--" ends the options.
TCliParseResult ParseCliArguments(const std::vector<std::string>& args, const std::string& currentDir);

// "avrestore-cli: " + error + a hint to --help.
std::string CliErrorText(const std::string& error);
