#pragma once
// The Qt side of AvStarter, called by main() once it has decided that the
// run needs a display: the main window, or with force on the command line
// the unattended run with its dialogs (password, end-action choice,
// messages) and no main window. Returns the program's exit status.
int RunStarterWindow(int argc, char** argv);
