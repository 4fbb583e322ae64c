#include "restore/RestoreTranslate.h"
#include "restore/app/CliArguments.h"

#include "restore/DayNumbers.h"
#include "restore/zip/ZipSource.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/SafeFormat.h"
#include "common/base/StrUtils.h"
#include "common/TextFilter.h"
#include "common/base/Translate.h"

#include <charconv>

namespace {
bool HasDotDot(const std::string& name) {
  for (const auto& part : SplitString(name, '/'))
    if (part == "..") return true;
  return false;
}

std::string Fmt(const char* fmt, const std::string& arg) { return SafeFormat(TrRestore(fmt), {arg}); }
}  // namespace

std::string CliUsageText() {
  return TrRestore(
      "Usage: avrestore-cli [options] SOURCE TARGET\n"
      "Restores files from a backup directory, a zip archive or a folder inside one\n"
      "(.../backup.zip/dir) into the directory TARGET.\n"
      "\n"
      "What to restore:\n"
      "  --select NAME          restore only this file of SOURCE (repeatable)\n"
      "  --schedule YYYY-MM-DD  latest version of each file up to this date across\n"
      "                         the dated backup directories below SOURCE\n"
      "  --dir-mask MASK        with --schedule: scan only matching directories (*.*)\n"
      "  --drive-id ID          with --schedule: only this drive subdirectory\n"
      "  --per-directory        zip archives in every directory (SOURCE: the archive\n"
      "                         in the root folder, or the root folder)\n"
      "  --no-subdirs           leave out subdirectories\n"
      "  --empty-dirs           keep empty directories\n"
      "  --include MASKS        only files matching MASKS (separated by |)\n"
      "  --exclude MASKS        all files except those matching MASKS\n"
      "  --regex                MASKS is a regular expression\n"
      "  --security-copies ignore|exclude|include\n"
      "                         handling of security copies (default ignore)\n"
      "  --suffix S             suffix of security copies (default bak-#)\n"
      "  --copies-date YYYY-MM-DD\n"
      "                         with include: latest version up to this date\n"
      "\n"
      "How to restore:\n"
      "  --overwrite always|never|older\n"
      "                         existing files (default never)\n"
      "  --tolerance SECONDS    with older: time tolerance (default 2)\n"
      "  --ignore-dst           with older: one hour apart counts as equal\n"
      "  --keep-readonly        do not overwrite write-protected files\n"
      "  --gz                   unpack .gz and .gze files\n"
      "  --zip                  unpack one-file .zip archives\n"
      "  --reset-archive-bit    reset the archive attribute\n"
      "  --creation-time        restore the creation time\n"
      "  --password-file FILE   password for encrypted files (first line of FILE)\n"
      "\n"
      "Output:\n"
      "  --preview              list what would be restored, restore nothing\n"
      "  --log FILE             write the restore log to FILE\n"
      "  --quiet                no progress line, no information messages\n"
      "  --yes                  answer Yes to every question\n"
      "  --help                 show this help\n"
      "  --version              show the version\n"
      "\n"
      "Exit status: 0 no errors, 1 some files failed, 2 unusable arguments or\n"
      "nothing restored, 3 stopped.\n");
}

std::string CliErrorText(const std::string& error) {
  return "avrestore-cli: " + error + "\n" + TrRestore("Try 'avrestore-cli --help' for more information.") + "\n";
}

TCliParseResult ParseCliArguments(const std::vector<std::string>& args, const std::string& currentDir) {
  TCliParseResult r;
  TCliArguments& a = r.Args;
  TRestoreOptions& o = a.Options;
  std::vector<std::string> positional;
  bool select = false, schedule = false, perDirectory = false, regex = false;
  bool dirMask = false, driveId = false, security = false, suffix = false, copiesDate = false;
  std::string include, exclude;
  bool hasInclude = false, hasExclude = false;

  auto fail = [&r](std::string msg) {
    r.Ok = false;
    r.Error = std::move(msg);
    return r;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    auto needValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    static const char* const valued[] = {"--select", "--schedule", "--dir-mask", "--drive-id", "--overwrite",
                                         "--tolerance", "--include", "--exclude", "--security-copies",
                                         "--suffix", "--copies-date", "--password-file", "--log"};
    bool takesValue = false;
    for (const char* v : valued) takesValue = takesValue || name == v;
    if (takesValue) {
      if (!needValue()) return fail(Fmt(N_("option %s needs a value"), name));
    } else if (hasValue) {
      return fail(Fmt(N_("option %s takes no value"), name));
    }

    if (name == "--select") {
      if (value.empty() || IsAbsolutePath(value) || HasDotDot(value))
        return fail(Fmt(N_("--select needs a name inside SOURCE, not \"%s\""), value));
      o.SelectedNames.push_back(value);
      select = true;
    } else if (name == "--schedule") {
      if (!ParseIsoDate(value, o.RestoreDate)) return fail(Fmt(N_("not a date (YYYY-MM-DD): \"%s\""), value));
      schedule = true;
    } else if (name == "--dir-mask") {
      if (value.empty()) return fail(Fmt(N_("option %s needs a value"), name));
      o.SubDirMask = value;
      dirMask = true;
    } else if (name == "--drive-id") {
      o.DriveID = value;
      driveId = true;
    } else if (name == "--per-directory") {
      perDirectory = true;
    } else if (name == "--overwrite") {
      if (value == "always") o.Overwrite = omAlways;
      else if (value == "never") o.Overwrite = omNever;
      else if (value == "older") o.Overwrite = omOnlyOlder;
      else return fail(Fmt(N_("--overwrite takes always, never or older, not \"%s\""), value));
    } else if (name == "--tolerance") {
      int seconds = -1;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (ec != std::errc() || end != value.data() + value.size() || seconds < 0 || seconds > 7200)
        return fail(Fmt(N_("--tolerance takes whole seconds from 0 to 7200, not \"%s\""), value));
      o.DeltaTime = seconds;
    } else if (name == "--ignore-dst") {
      o.DstIgnore = true;
    } else if (name == "--keep-readonly") {
      o.ReadProtected = false;
    } else if (name == "--gz") {
      o.UnpackGz = true;
    } else if (name == "--zip") {
      o.UnpackZip = true;
    } else if (name == "--reset-archive-bit") {
      o.ArchiveBit = true;
    } else if (name == "--creation-time") {
      o.CreationTime = true;
    } else if (name == "--no-subdirs") {
      o.SubDirs = false;
    } else if (name == "--empty-dirs") {
      o.EmptyDirs = true;
    } else if (name == "--include") {
      include = value;
      hasInclude = true;
    } else if (name == "--exclude") {
      exclude = value;
      hasExclude = true;
    } else if (name == "--regex") {
      regex = true;
    } else if (name == "--security-copies") {
      if (value == "ignore") o.BakMode = bmIgnore;
      else if (value == "exclude") o.BakMode = bmExclude;
      else if (value == "include") o.BakMode = bmInclude;
      else return fail(Fmt(N_("--security-copies takes ignore, exclude or include, not \"%s\""), value));
      security = true;
    } else if (name == "--suffix") {
      if (value.empty()) return fail(Fmt(N_("option %s needs a value"), name));
      o.BakSuffix = value;
      suffix = true;
    } else if (name == "--copies-date") {
      if (!ParseIsoDate(value, o.BakDate)) return fail(Fmt(N_("not a date (YYYY-MM-DD): \"%s\""), value));
      copiesDate = true;
    } else if (name == "--password-file") {
      if (value.empty()) return fail(Fmt(N_("option %s needs a value"), name));
      a.PasswordFile = OptionPath(currentDir, value);
    } else if (name == "--preview") {
      o.Preview = true;
    } else if (name == "--log") {
      if (value.empty()) return fail(Fmt(N_("option %s needs a value"), name));
      o.LogName = OptionPath(currentDir, value);
    } else if (name == "--quiet") {
      a.Quiet = true;
    } else if (name == "--yes") {
      a.Yes = true;
    } else if (name == "--help") {
      a.Help = true;
    } else if (name == "--version") {
      a.Version = true;
    } else {
      return fail(Fmt(N_("unknown option %s"), name));
    }
  }
  if (a.Help || a.Version) {
    r.Ok = true;
    return r;
  }

  if (positional.size() < 2) return fail(TrRestore("SOURCE and TARGET are needed"));
  if (positional.size() > 2) return fail(Fmt(N_("too many arguments: \"%s\""), positional[2]));
  if (positional[0].empty() || positional[1].empty()) return fail(TrRestore("SOURCE and TARGET must not be empty"));
  o.Source = OptionPath(currentDir, positional[0]);
  o.Target = OptionPath(currentDir, positional[1]);
  a.ZipSource = SplitZipSource(o.Source, a.SourceArchive, a.SourceInner);

  if (select + schedule + perDirectory > 1)
    return fail(TrRestore("--select, --schedule and --per-directory exclude each other"));
  if (select) o.Mode = rmSelectedFiles;
  else if (schedule) o.Mode = rmSchedule;
  else if (perDirectory) o.Mode = rmZipPerDirectory;
  else o.Mode = rmWholeDirectory;

  if ((dirMask || driveId) && !schedule) return fail(TrRestore("--dir-mask and --drive-id need --schedule"));
  if (schedule && a.ZipSource) return fail(TrRestore("Zip archives are not supported to restore files from schedule!"));
  if ((security || suffix || copiesDate) && (o.Mode != rmWholeDirectory || a.ZipSource))
    return fail(TrRestore("security copies are handled only when a whole backup directory is restored"));
  if (copiesDate && o.BakMode != bmInclude) return fail(TrRestore("--copies-date needs --security-copies include"));
  if (o.Preview && o.Mode != rmWholeDirectory && o.Mode != rmSchedule)
    return fail(TrRestore("--preview lists a whole directory or a schedule restore"));

  if (perDirectory) {
    // The archive in the root folder names the pattern; a folder stands for
    // every zip archive in it.
    o.ZipArchive = DirectoryExists(o.Source) ? JoinPath(o.Source, "*.zip") : o.Source;
    a.ZipSource = false;
    a.SourceArchive.clear();
    a.SourceInner.clear();
  }

  if (hasInclude && hasExclude) return fail(TrRestore("--include and --exclude exclude each other"));
  if (regex && !hasInclude && !hasExclude) return fail(TrRestore("--regex needs --include or --exclude"));
  if (hasInclude || hasExclude) {
    const std::string& text = hasInclude ? include : exclude;
    TTextFilter filter(true, true);
    filter.SetRegular(regex);
    try {
      filter.SetFilter(text);
    } catch (const EFilterError& e) {
      return fail(e.what());
    }
    o.FilterMode = hasInclude ? fmInclude : fmExclude;
    o.FilterText = text;
    o.FilterRegular = regex;
  }
  r.Ok = true;
  return r;
}
