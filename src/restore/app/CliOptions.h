#pragma once
// The options of avrestore-cli in one table: the parser takes their
// values from it, and --help, the manual page and the bash completion are
// written from it, so that none of them names an option the others lack.
#include <span>
#include <string>

enum TCliOptionGroup { ogWhat, ogHow, ogCheck, ogOutput };

struct TCliOption {
  const char* Name;   // "--select"
  const char* Value;  // placeholder of its value ("NAME"); nullptr: a switch
  const char* Help;   // message id; "\n" continues it on the next line
  TCliOptionGroup Group;
  const char* Choices = nullptr;  // the values there are ("always never older")
  bool FileValue = false;         // the value names a file
};

std::span<const TCliOption> CliOptions();
// nullptr for a name not in the table.
const TCliOption* FindCliOption(const std::string& name);
// "What to restore:" ..., translated.
std::string CliGroupTitle(TCliOptionGroup group);
// --help: usage, the options by group, the exit status; translated.
std::string CliUsageText();
// The options as a manual page's tagged paragraphs (untranslated).
std::string CliManualOptions();
// A bash completion function for avrestore-cli.
std::string CliBashCompletion();
