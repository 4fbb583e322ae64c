#pragma once
// Texts of the restore engine belong to the domain "AvRestore", whichever
// program (the window or the command-line front end) shows them.
#include "common/base/Translate.h"

inline constexpr const char* RestoreDomain = "AvRestore";
inline std::string TrRestore(const char* msgid) { return dgettext(RestoreDomain, msgid); }
