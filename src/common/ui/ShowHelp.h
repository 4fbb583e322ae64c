#pragma once
// Opens the help pages beside the program in the user's browser.
#include <functional>
#include <string>

class QUrl;

// Opens the page of Topic ("page.html#anchor"; the contents page when
// empty) with xdg-open; "Help is not available on this system!" when it
// cannot, also when xdg-open finds no program for it (reported once it
// has ended).
void ShowHelp(const std::string& Topic);

// Tests replace the opener (default: xdg-open, watched); an empty
// function restores it.
void SetHelpUrlOpener(std::function<bool(const QUrl&)> Opener);
