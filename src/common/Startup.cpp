/*
 * Runs each tool's start-up: it records the arguments, derives the program folder and name from
 * the executable's path, then sets up translation.
 */
#include "common/Startup.h"

#include "common/CommandLine.h"
#include "common/Language.h"
#include "common/ProcessValues.h"
#include "platform/SpecialFolders.h"

void InitProgramPaths(const std::string& ExecutablePath) {
  const size_t slash = ExecutablePath.rfind('/');
  ProgramDir = slash == std::string::npos ? std::string() : ExecutablePath.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? ExecutablePath : ExecutablePath.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // dot > 0 keeps a name like ".hidden" whole. E.g. "/opt/x/tool.bin" gives ProgramDir "/opt/x/"
  // and ProgramName "tool".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  ProgramName = name;
}

void StartProgram(int argc, char** argv, const std::vector<std::string>& Domains) {
  SetProgramArguments(argc, argv);
  std::string exe = ExecutablePath();
  // When the running executable's path is unknown, argv[0] stands in.
  if (exe.empty() && argc > 0 && argv[0]) exe = argv[0];
  InitProgramPaths(exe);
  // Translation runs after InitProgramPaths, once ProgramDir and ProgramName are set.
  InitTranslation(GetSettingsFolder("Arcavo6/"), "Arcavo.cfg", Domains);
}
