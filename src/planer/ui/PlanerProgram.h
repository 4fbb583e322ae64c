#pragma once
// The planner after start-up: a run the command line asks for, else the
// window. The window system is touched only when something is to be shown,
// so a run from a timer needs no display.
#include "planer/PlanerSession.h"

int RunPlaner(int& argc, char** argv, TPlanerSession& Session);
