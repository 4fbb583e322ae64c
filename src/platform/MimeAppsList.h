#pragma once
// Default applications in a mimeapps.list file (freedesktop.org MIME
// applications associations): [Default Applications] maps a MIME type to a
// list of desktop file ids, the first installed one being the default.
// Only the lines of the given types are touched; everything else in the
// text stays byte for byte.
#include <string>
#include <string_view>
#include <vector>

// Puts DesktopId first in the default list of each type, keeping the
// applications already listed behind it; adds the section or the line when
// missing. Applying it twice gives the same text.
std::string AddDefaultApplication(std::string_view ListText, const std::vector<std::string>& MimeTypes,
                                  std::string_view DesktopId);

// Takes DesktopId out of the default list of each type: a line left empty
// goes, and so does a [Default Applications] section left without entries.
// The result is empty when nothing but blank lines would remain; a text
// without our id comes back unchanged.
std::string RemoveDefaultApplication(std::string_view ListText, const std::vector<std::string>& MimeTypes,
                                     std::string_view DesktopId);

// The desktop file ids listed as defaults for MimeType (all lines of it in
// every [Default Applications] section), in order.
std::vector<std::string> DefaultApplications(std::string_view ListText, std::string_view MimeType);
