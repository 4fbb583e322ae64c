#pragma once
// gettext helpers. The shared units translate through the domain "Units",
// the shared dialogs through "dialogs", each program through its own default
// domain. Message ids are the English texts.
#include <libintl.h>
#include <string>

inline constexpr const char* UnitsDomain = "Units";
inline constexpr const char* DialogsDomain = "dialogs";

// Marks a text for extraction without translating it at this point.
#define N_(s) (s)

// Text of a shared unit.
inline std::string TrUnits(const char* msgid) { return dgettext(UnitsDomain, msgid); }
// Text of a shared dialog.
inline std::string TrDialogs(const char* msgid) { return dgettext(DialogsDomain, msgid); }
// Text of the running program (its default domain).
inline std::string Tr(const char* msgid) { return gettext(msgid); }
