#pragma once
// The help pages: HTML files in the folder "help" of the program's data,
// <prefix>/share/arcavo/ when installed, else beside the program:
//   <folder>help/ave-help.html   contents page
//   <folder>help/<topic>          topic pages, e.g. "av-starter.html"
// The contents page name is itself translatable, so a translation may point
// to its own folder ("help/de/ave-help.html"), which then holds its own
// topic pages; a topic missing there is taken from the default folder.
#include <string>

inline constexpr const char* DefaultHelpFile = "help/ave-help.html";

// The translated contents page when that exists, else DefaultHelpFile, in
// the first of DataFolders("arcavo/") that holds either (ProgramDir when
// none does).
std::string HelpFilePath();

// file:// URL of a topic ("page.html" or "page.html#anchor"); of the
// contents page when Topic is empty. Empty when the page does not exist.
std::string HelpTopicUrl(const std::string& Topic);

// "Help is not available on this system!", translated.
std::string HelpNotAvailableText();
