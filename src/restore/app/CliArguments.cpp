/*
 * Turns the avrestore-cli argument list into TCliArguments and the TRestoreOptions inside it, or
 * into one error message. A first pass walks the arguments and asks FindCliOption whether each
 * option exists and takes a value. It checks single values and records which options were seen,
 * and the first problem returns at once through fail. A second pass checks how the options
 * combine, takes SOURCE and TARGET, picks mode and check, and test-compiles any filter.
 * CliErrorText formats a returned error for output.
 */
#include "restore/RestoreTranslate.h"
#include "restore/app/CliArguments.h"
#include "restore/app/CliOptions.h"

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
// Checks only '/'-separated components, so "a/../b" is refused while "a..b" passes.
bool HasDotDot(const std::string& name) {
  for (const auto& part : SplitString(name, '/'))
    if (part == "..") return true;
  return false;
}

std::string Fmt(const char* fmt, const std::string& arg) { return SafeFormat(TrRestore(fmt), {arg}); }
}  // namespace

std::string CliErrorText(const std::string& error) {
  return "avrestore-cli: " + error + "\n" + TrRestore("Try 'avrestore-cli --help' for more information.") + "\n";
}

TCliParseResult ParseCliArguments(const std::vector<std::string>& args, const std::string& currentDir) {
  TCliParseResult r;
  TCliArguments& a = r.Args;
  TRestoreOptions& o = a.Options;
  std::vector<std::string> positional;
  bool select = false, schedule = false, perDirectory = false, regex = false, test = false, verify = false;
  bool dirMask = false, driveId = false, security = false, suffix = false, copiesDate = false;
  std::string include, exclude;
  bool hasInclude = false, hasExclude = false;

  // Returns a copy of r with Ok false; every early return goes through it, so the first error
  // found is the one reported.
  auto fail = [&r](std::string msg) {
    r.Ok = false;
    r.Error = std::move(msg);
    return r;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Everything after "--" is positional, even when it starts with '-'; a lone "-" and any text
    // not starting with '-' are positional too.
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
    // Only arguments starting with "--" split at '='; "--log=x" gives name "--log" and value "x",
    // while a single-dash argument keeps any '=' in its name.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // Without "=value" the next argument is taken as the value whatever it looks like, so "--log
    // --quiet" makes "--quiet" the log name.
    auto needValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    const TCliOption* option = FindCliOption(name);
    // FindCliOption decides whether the option exists and needs a value; a name it knows that the
    // chain below does not match still fails as unknown.
    if (!option) return fail(Fmt(N_("unknown option %s"), name));
    if (option->Value) {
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
      // from_chars must consume the whole text and the result must lie in 0-7200, so "90" passes
      // while "90s", "-1" and "7201" fail.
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
    } else if (name == "--test") {
      test = true;
    } else if (name == "--verify") {
      verify = true;
    } else if (name == "--json") {
      a.Json = true;
    } else if (name == "--list") {
      a.List = true;
    } else if (name == "--versions") {
      if (value.empty() || IsAbsolutePath(value) || HasDotDot(value))
        return fail(Fmt(N_("--versions needs a name inside SOURCE, not \"%s\""), value));
      a.Versions = value;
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
  // --help and --version return before any combination or SOURCE check, so they work without other
  // arguments.
  if (a.Help || a.Version) {
    r.Ok = true;
    return r;
  }

  const bool versions = !a.Versions.empty();
  // The bools add up as integers, so setting more than one of these five actions fails.
  if (test + verify + o.Preview + a.List + versions > 1)
    return fail(TrRestore("--test, --verify, --preview, --list and --versions exclude each other"));
  // A test and the listings read SOURCE only.
  const bool readOnly = test || a.List || versions;
  if (readOnly && !o.LogName.empty()) return fail(TrRestore("--test writes nothing, no log either"));
  // A read-only run wants SOURCE alone, otherwise SOURCE and TARGET; with --test and "a b" the
  // surplus "b" is named in the too-many error.
  const size_t wanted = readOnly ? 1 : 2;
  if (positional.size() < wanted)
    return fail(readOnly ? TrRestore("SOURCE is needed") : TrRestore("SOURCE and TARGET are needed"));
  if (positional.size() > wanted) return fail(Fmt(N_("too many arguments: \"%s\""), positional[wanted]));
  if (positional[0].empty() || (!readOnly && positional[1].empty()))
    return fail(TrRestore("SOURCE and TARGET must not be empty"));
  o.Source = OptionPath(currentDir, positional[0]);
  if (!readOnly) o.Target = OptionPath(currentDir, positional[1]);
  o.Check = test ? ckTest : verify ? ckVerify : ckNone;
  // ZipSource comes from SplitZipSource, which also receives SourceArchive and SourceInner; the
  // checks below rely on it.
  a.ZipSource = SplitZipSource(o.Source, a.SourceArchive, a.SourceInner);

  if (select + schedule + perDirectory > 1)
    return fail(TrRestore("--select, --schedule and --per-directory exclude each other"));
  // With none of the three mode options the whole directory is restored.
  if (select) o.Mode = rmSelectedFiles;
  else if (schedule) o.Mode = rmSchedule;
  else if (perDirectory) o.Mode = rmZipPerDirectory;
  else o.Mode = rmWholeDirectory;

  // --dir-mask and --drive-id are accepted with --versions as well as with --schedule.
  if ((dirMask || driveId) && !schedule && !versions)
    return fail(TrRestore("--dir-mask and --drive-id need --schedule"));
  if ((a.List || versions) && (select || perDirectory))
    return fail(TrRestore("--list and --versions take a whole directory, an archive or a schedule"));
  if (versions && a.ZipSource) return fail(TrRestore("Zip archives are not supported to restore files from schedule!"));
  if (schedule && a.ZipSource) return fail(TrRestore("Zip archives are not supported to restore files from schedule!"));
  // Security-copy options are allowed only for a whole-directory restore from a non-zip source;
  // --copies-date also needs BakMode include.
  if ((security || suffix || copiesDate) && (o.Mode != rmWholeDirectory || a.ZipSource))
    return fail(TrRestore("security copies are handled only when a whole backup directory is restored"));
  if (copiesDate && o.BakMode != bmInclude) return fail(TrRestore("--copies-date needs --security-copies include"));
  if (o.Preview && o.Mode != rmWholeDirectory && o.Mode != rmSchedule)
    return fail(TrRestore("--preview lists a whole directory or a schedule restore"));

  if (perDirectory) {
    // The archive in the root folder names the pattern; a folder stands for
    // every zip archive in it.
    o.ZipArchive = DirectoryExists(o.Source) ? JoinPath(o.Source, "*.zip") : o.Source;
    // The zip-source fields from SplitZipSource are cleared, which leaves ZipArchive as this
    // mode's only archive setting.
    a.ZipSource = false;
    a.SourceArchive.clear();
    a.SourceInner.clear();
  }

  if (hasInclude && hasExclude) return fail(TrRestore("--include and --exclude exclude each other"));
  // --regex alone is refused because it only changes how an include or exclude text is read.
  if (regex && !hasInclude && !hasExclude) return fail(TrRestore("--regex needs --include or --exclude"));
  if (hasInclude || hasExclude) {
    const std::string& text = hasInclude ? include : exclude;
    // The filter is built only to test the text: a malformed pattern turns its EFilterError
    // message into the returned error, and only the text, mode and regex flag are kept.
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
