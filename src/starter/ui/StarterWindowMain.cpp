#include "starter/ui/StarterWindowMain.h"

#include "common/ui/ProgramStart.h"

// For now the window of the version label; the real window replaces it.
int RunStarterWindow(int argc, char** argv) { return RunProgram(argc, argv, "AvStarter", {"AvStarter"}); }
