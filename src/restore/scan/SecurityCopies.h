#pragma once
// Security copies: the older versions the backup program keeps beside a
// replaced file under a name with a suffix ("bak-#" by default: report.txt
// becomes report.bak-1.txt or report.txt.bak-1). The whole-directory scan
// ignores them, leaves them out, or picks the latest version up to a date.
#include "restore/FileCopyInfo.h"
#include "restore/RestoreOptions.h"

#include <string>
#include <vector>

// "*." + text before the first "#" + "*" when the suffix holds "#",
// otherwise the suffix itself ("bak-#" -> "*.bak-*").
std::string SecurityCopyMask(const std::string& Suffix);
// Text before the first "%", or else before the first "#"; the suffix
// itself when it has neither ("bak-#" -> "bak-").
std::string StripSuffixPlaceholders(const std::string& Suffix);
// Whether a name matches the copy mask (find-file mask, without regard to
// case).
bool MatchesSecurityMask(const std::string& Name, const std::string& Mask);
// Removes the suffix part: from the first "." + prefix (any case) up to the
// next "." after the prefix, or to the end (report.bak-3.txt and
// report.txt.bak-3 both give report.txt). Unchanged without a match.
std::string RemoveCopySuffix(const std::string& Name, const std::string& Suffix);

// One file taken by the directory scan: the name it is restored under and
// what to restore it from.
struct TDirCopyEntry {
  std::string Name;
  TFileCopyInfo Info;
};
using TDirCopyList = std::vector<TDirCopyEntry>;

enum TSecurityAction { saTake, saReplace, saSkip };

struct TSecurityDecision {
  TSecurityAction Action = saTake;
  std::string Name;  // saTake: the name to restore under
  int Index = -1;    // saReplace: the listed entry to replace
};

// The settings of one run, with the derived values prepared once.
class TSecurityCopies {
public:
  TSecurityCopies(int BakMode, const std::string& Suffix, int BakDate);
  explicit TSecurityCopies(const TRestoreOptions& Options)
      : TSecurityCopies(Options.BakMode, Options.BakSuffix, Options.BakDate) {}

  int Mode() const { return FMode; }
  const std::string& Mask() const { return FMask; }
  int Date() const { return FDate; }

  // Decision for a file that passed the filter: N its restored name, T its
  // last-write time (local), List the files taken so far in its directory.
  // Names in the list compare exactly, as the file system does.
  TSecurityDecision Decide(const std::string& N, TDateTime T, const TDirCopyList& List) const;
  // Decides and applies: appends (N', Info), replaces the listed entry's
  // source, time, size and flags, or does nothing. True unless skipped.
  bool Apply(const std::string& N, const TFileCopyInfo& Info, TDirCopyList& List) const;

private:
  int FMode;
  std::string FSuffix, FMask;
  int FDate;
};
