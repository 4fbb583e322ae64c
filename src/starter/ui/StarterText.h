#pragma once
// Texts of the starter's windows belong to the domain "AvStarter", whichever
// program shows them (the window tests run under their own name).
#include "common/base/Translate.h"

#include <QString>

inline constexpr const char* StarterUiDomain = "AvStarter";
inline std::string TrS(const char* msgid) { return dgettext(StarterUiDomain, msgid); }
inline QString TrQ(const char* msgid) { return QString::fromStdString(dgettext(StarterUiDomain, msgid)); }
