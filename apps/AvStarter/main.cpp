#include "starter/ui/StarterWindowMain.h"

int main(int argc, char** argv) { return RunStarterWindow(argc, argv); }
