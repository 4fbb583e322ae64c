// Command-line front end of the restore engine, for scripts and machines
// without a display.
#include "common/CommandLine.h"
#include "common/VersionInfo.h"
#include "platform/SpecialFolders.h"

#include <cstdio>
#include <cstring>

static void PrintHelp() {
  std::printf("Usage: avrestore-cli [options]\n"
              "  --version   print the program version\n"
              "  --help      show this text\n");
}

static int PrintVersion() {
  TFileVersionInfo info;
  if (!GetFileVersion(ExecutablePath(), info) || info.Version.empty()) info.Version = "0.0.0.0";
  std::printf("avrestore-cli %s\n", info.Version.c_str());
  return 0;
}

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  for (const std::string& arg : ProgramArguments()) {
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") return PrintVersion();
  }
  PrintHelp();
  return 2;
}
