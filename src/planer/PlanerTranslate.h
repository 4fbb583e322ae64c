#pragma once
// Texts of the planner engine belong to the domain "AvPlaner", whichever
// program shows them.
#include "common/base/Translate.h"

inline constexpr const char* PlanerDomain = "AvPlaner";
inline std::string TrPlaner(const char* msgid) { return dgettext(PlanerDomain, msgid); }
