#pragma once
// The program path of an exec action as it is stored (maybe quoted).
#include <string>

// "\"C:\\a b\\x.exe\"" -> C:\a b\x.exe; outer quotes around unbalanced inner
// ones are re-quoted with doubled inner quotes first.
std::string UnquoteExecPath(const std::string& path);
