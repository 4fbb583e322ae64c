/*
 * Holds the single option table of avrestore-cli and writes three texts from it: the translated
 * --help text, the roff options section of the manual page, and a bash completion script. Each
 * writer walks the groups in the order ogWhat, ogHow, ogCheck, ogOutput, and within a group
 * follows table order, so moving an entry moves it in all three. FindCliOption and CliOptions hand
 * the same table to the parser.
 */
#include "restore/app/CliOptions.h"

#include "common/base/StrUtils.h"
#include "restore/RestoreTranslate.h"

#include <cctype>
#include <iterator>

namespace {

// Entries appear in the order they are shown. N_ marks placeholders and help texts as message ids,
// and TrRestore translates them where they are used. Choices lists the words the completion
// offers, and a final true marks a value that names a file.
const TCliOption Options[] = {
    {"--select", N_("NAME"), N_("restore only this file of SOURCE (repeatable)"), ogWhat},
    {"--schedule", N_("YYYY-MM-DD"),
     N_("latest version of each file up to this date across\nthe dated backup directories below SOURCE"), ogWhat},
    {"--dir-mask", N_("MASK"), N_("with --schedule: scan only matching directories (*.*)"), ogWhat},
    {"--drive-id", N_("ID"), N_("with --schedule: only this drive subdirectory"), ogWhat},
    {"--per-directory", nullptr,
     N_("zip archives in every directory (SOURCE: the archive\nin the root folder, or the root folder)"), ogWhat},
    {"--no-subdirs", nullptr, N_("leave out subdirectories"), ogWhat},
    {"--empty-dirs", nullptr, N_("keep empty directories"), ogWhat},
    {"--include", N_("MASKS"), N_("only files matching MASKS (separated by |)"), ogWhat},
    {"--exclude", N_("MASKS"), N_("all files except those matching MASKS"), ogWhat},
    {"--regex", nullptr, N_("MASKS is a regular expression"), ogWhat},
    {"--security-copies", "ignore|exclude|include", N_("handling of security copies (default ignore)"), ogWhat,
     "ignore exclude include"},
    {"--suffix", "S", N_("suffix of security copies (default bak-#)"), ogWhat},
    {"--copies-date", N_("YYYY-MM-DD"), N_("with include: latest version up to this date"), ogWhat},
    {"--overwrite", "always|never|older", N_("existing files (default never)"), ogHow, "always never older"},
    {"--tolerance", N_("SECONDS"), N_("with older: time tolerance (default 2)"), ogHow},
    {"--ignore-dst", nullptr, N_("with older: one hour apart counts as equal"), ogHow},
    {"--keep-readonly", nullptr, N_("do not overwrite write-protected files"), ogHow},
    {"--gz", nullptr, N_("unpack .gz and .gze files"), ogHow},
    {"--zip", nullptr, N_("unpack one-file .zip archives"), ogHow},
    {"--reset-archive-bit", nullptr, N_("reset the archive attribute"), ogHow},
    {"--creation-time", nullptr, N_("restore the creation time"), ogHow},
    {"--password-file", N_("FILE"), N_("password for encrypted files (first line of FILE)"), ogHow, nullptr, true},
    {"--test", nullptr,
     N_("no TARGET: read and check every file a restore would\ntake (CRC, length, authentication code, segments),\n"
        "write nothing; exit status 1 when a file is damaged\nor could not be checked for want of a password"),
     ogCheck},
    {"--verify", nullptr,
     N_("compare each restored file with the backup once it is\nin place (reads the backup a second time)"),
     ogCheck},
    {"--preview", nullptr, N_("list what would be restored, restore nothing"), ogCheck},
    {"--list", nullptr,
     N_("no TARGET: list the files a restore would take (kind,\nsize, date, path) with the totals"),
     ogCheck},
    {"--versions", N_("NAME"),
     N_("no TARGET: every version of NAME in the dated runs\nbelow SOURCE and their security copies, newest first,\n"
        "each with the command line that restores it"),
     ogCheck},
    {"--json", nullptr,
     N_("one JSON object per line on standard output (progress,\neach file, errors, summary) and nothing else there"),
     ogOutput},
    {"--log", N_("FILE"), N_("write the restore log to FILE"), ogOutput, nullptr, true},
    {"--quiet", nullptr, N_("no progress line, no information messages"), ogOutput},
    {"--yes", nullptr, N_("answer Yes to every question"), ogOutput},
    {"--help", nullptr, N_("show this help"), ogOutput},
    {"--version", nullptr, N_("show the version"), ogOutput},
};

// Column where help text starts in --help, and the indent of its continuation lines.
constexpr size_t HelpColumn = 25;

// "\-" for every "-": roff would otherwise print hyphens.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Backslashes are doubled as well, so a backslash in the text stays literal: "a-b\c" becomes
    // "a\-b\\c".
    if (c == '-' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::span<const TCliOption> CliOptions() { return {Options, std::size(Options)}; }

const TCliOption* FindCliOption(const std::string& name) {
  // The comparison is exact, so an abbreviation or a whole "--opt=VALUE" is not found; the value
  // has to be split off before the lookup.
  for (const TCliOption& o : Options)
    if (name == o.Name) return &o;
  return nullptr;
}

std::string CliGroupTitle(TCliOptionGroup group) {
  switch (group) {
    case ogWhat: return TrRestore("What to restore:");
    case ogHow: return TrRestore("How to restore:");
    case ogCheck: return TrRestore("Checking and listing:");
    // ogOutput, and any value outside the enum, get the "Output:" title.
    default: return TrRestore("Output:");
  }
}

std::string CliUsageText() {
  std::string text = TrRestore(
      "Usage: avrestore-cli [options] SOURCE TARGET\n"
      "       avrestore-cli --test|--list|--versions NAME [options] SOURCE\n"
      "Restores files from a backup directory, a zip archive or a folder inside one\n"
      "(.../backup.zip/dir) into the directory TARGET.\n");
  for (const TCliOptionGroup group : {ogWhat, ogHow, ogCheck, ogOutput}) {
    text += "\n" + CliGroupTitle(group) + "\n";
    for (const TCliOption& o : Options) {
      if (o.Group != group) continue;
      std::string left = std::string("  ") + o.Name;
      // The left part is two spaces, the name and the translated placeholder. For example, "
      // --select NAME" has 15 characters and gets 10 spaces to reach column 25. A left part of 24
      // or more characters ends its line, so the help always keeps a gap of at least two spaces.
      if (o.Value) left += " " + TrRestore(o.Value);
      // A long name puts its text on the next line.
      left += left.size() < HelpColumn - 1 ? std::string(HelpColumn - left.size(), ' ')
                                           : "\n" + std::string(HelpColumn, ' ');
      // Help texts carry "\n" where they continue; the first line follows the name, and each
      // further line is indented to HelpColumn.
      const std::vector<std::string> lines = SplitString(TrRestore(o.Help), '\n');
      for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? left : std::string(HelpColumn, ' ')) + lines[i] + "\n";
    }
  }
  text += "\n" + TrRestore("Exit status: 0 no errors, 1 some files failed, 2 unusable arguments or\n"
                           "nothing restored, 3 stopped.\n");
  return text;
}

std::string CliManualOptions() {
  std::string text;
  for (const TCliOptionGroup group : {ogWhat, ogHow, ogCheck, ogOutput}) {
    std::string title = CliGroupTitle(group);
    // Subsection heads drop the trailing colon that the --help titles carry.
    if (!title.empty() && title.back() == ':') title.pop_back();
    text += ".SS " + title + "\n";
    for (const TCliOption& o : Options) {
      if (o.Group != group) continue;
      text += ".TP\n";
      // .BI alternates bold and italic, so the name is bold and the quoted argument (a space and
      // the placeholder) is italic; a switch gets only .B.
      text += o.Value ? ".BI " + Roff(o.Name) + " \" " + Roff(o.Value) + "\"\n" : ".B " + Roff(o.Name) + "\n";
      // The help becomes one sentence: its line breaks become spaces, its first letter is
      // capitalized and a period is appended.
      std::string help = o.Help;
      for (char& c : help)
        if (c == '\n') c = ' ';
      help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
      text += Roff(help) + ".\n";
    }
  }
  return text;
}

std::string CliBashCompletion() {
  std::string choices, files, values, all;
  // Every option goes into the word list for completing "-" words. An option with a value also
  // gets a case on the previous word, chosen by Choices first, then FileValue.
  for (const TCliOption& o : Options) {
    all += all.empty() ? "" : " ";
    all += o.Name;
    if (!o.Value) continue;
    if (o.Choices)
      choices += std::string("    ") + o.Name + ") mapfile -t COMPREPLY < <(compgen -W '" + o.Choices +
                 "' -- \"$cur\"); return ;;\n";
    else
      (o.FileValue ? files : values) += std::string(o.Name) + " | ";
  }
  // Joins a collected pattern list into one case line, and an empty list yields no line. For
  // example, "--password-file | --log | " becomes "    --password-file | --log) _filedir; return
  // ;;".
  const auto cases = [](std::string names, const char* action) {
    if (names.empty()) return std::string();
    names.resize(names.size() - 3);  // the last " | "
    return "    " + names + ") " + action + " ;;\n";
  };
  // The script uses the bash-completion helpers _init_completion and _filedir; -s makes
  // _init_completion split "--opt=VALUE" so that prev holds the option.
  return "# bash completion for avrestore-cli (written from its option table)\n"
         "_avrestore_cli() {\n"
         "  local cur prev\n"
         "  _init_completion -s || return\n"
         "  case $prev in\n" +
         choices + cases(files, "_filedir; return") + cases(values, "return") +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W '" +
         all +
         "' -- \"$cur\")\n"
         "    return\n"
         "  fi\n"
         "  # SOURCE may be a zip archive as well as a folder; TARGET is a folder.\n"
         "  _filedir\n"
         "} && complete -F _avrestore_cli avrestore-cli\n";
}
