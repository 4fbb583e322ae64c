#pragma once
// Escaping for freedesktop.org desktop entries (.desktop files): launchers
// on the desktop and the application entry behind the file associations.
#include <string>
#include <string_view>
#include <vector>

// A value of type string as it is written after "Key=": backslash, newline,
// tab and carriage return escaped, a leading blank written as \s.
std::string DesktopEntryString(std::string_view Value);

// One argument of an Exec key before the string escaping: quoted when it
// holds a reserved character (blank, quotes, \, $, `, ;, &, |, *, ?, #, ~,
// <, >, parentheses, control characters), with ", `, $ and \ escaped inside
// the quotes; a literal % doubled.
std::string DesktopExecArgument(std::string_view Arg);

// The complete Exec value for a program and its fixed arguments, ready to be
// written after "Exec=". Field codes such as " %f" are appended by the caller.
std::string DesktopExecValue(const std::vector<std::string>& Argv);
