#pragma once
// The event query of the wake-up trigger: the default one, and the form it
// is edited in (one element per line) and stored in (no line breaks).
#include <string>

std::string DefaultWakeUpQuery();
// A line break between every two elements ("><").
std::string QueryWithLineBreaks(const std::string& Query);
// Line breaks, and the blanks around them, removed.
std::string QueryWithoutLineBreaks(const std::string& Query);
