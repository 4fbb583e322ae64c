/*
 * Decides how the whole-directory scan treats security copies. The constructor turns the suffix
 * into a find-file mask once. Decide checks each name and time against the files already taken in
 * that directory, and Apply then extends or updates that list. In include mode a copy is mapped to
 * its base name, and the newest version not past the date wins.
 */
#include "restore/scan/SecurityCopies.h"

#include "common/fs/FindFile.h"
#include "common/base/StrUtils.h"

#include <cmath>

std::string SecurityCopyMask(const std::string& Suffix) {
  const size_t hash = Suffix.find('#');
  if (hash == std::string::npos) return Suffix;
  return "*." + Suffix.substr(0, hash) + "*";
}

std::string StripSuffixPlaceholders(const std::string& Suffix) {
  // A "%" wins over an earlier "#": "x#y%" gives "x#y".
  size_t end = Suffix.find('%');
  if (end == std::string::npos) end = Suffix.find('#');
  return end == std::string::npos ? Suffix : Suffix.substr(0, end);
}

bool MatchesSecurityMask(const std::string& Name, const std::string& Mask) {
  return MatchesFindMask(CaseFold(Name), CaseFold(Mask));
}

std::string RemoveCopySuffix(const std::string& Name, const std::string& Suffix) {
  const std::string prefix = StripSuffixPlaceholders(Suffix);
  const size_t start = FindText(Name, "." + prefix);
  if (start == std::string::npos) return Name;
  // Finds the next "." after the prefix. For "a.bak-12.doc" the start is 1, the search begins at 6
  // and finds 8, which gives "a.doc".
  const size_t end = Name.find('.', start + 1 + prefix.size());
  return Name.substr(0, start) + (end == std::string::npos ? std::string() : Name.substr(end));
}

TSecurityCopies::TSecurityCopies(int BakMode, const std::string& Suffix, int BakDate)
    : FMode(BakMode), FSuffix(Suffix), FMask(SecurityCopyMask(Suffix)), FDate(BakDate) {}

namespace {
int FindName(const TDirCopyList& List, const std::string& Name) {
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i].Name == Name) return static_cast<int>(i);
  return -1;
}
}  // namespace

TSecurityDecision TSecurityCopies::Decide(const std::string& N, TDateTime T, const TDirCopyList& List) const {
  TSecurityDecision d;
  d.Name = N;
  if (FMode == bmExclude) {
    if (MatchesSecurityMask(N, FMask)) d.Action = saSkip;
  } else if (FMode == bmInclude) {
    // Only the whole-day part of T is compared, so a time later on day FDate itself still counts
    // as in range.
    if (static_cast<int>(std::floor(T)) > FDate) {
      d.Action = saSkip;
      return d;
    }
    if (MatchesSecurityMask(N, FMask)) d.Name = RemoveCopySuffix(N, FSuffix);
    d.Index = FindName(List, d.Name);
    // An equal or older time keeps the entry already listed. A name not yet listed stays saTake.
    if (d.Index >= 0) d.Action = T > List[d.Index].Info.FTimeStamp ? saReplace : saSkip;
  }
  return d;
}

bool TSecurityCopies::Apply(const std::string& N, const TFileCopyInfo& Info, TDirCopyList& List) const {
  const TSecurityDecision d = Decide(N, Info.FTimeStamp, List);
  switch (d.Action) {
    case saTake: List.push_back({d.Name, Info}); return true;
    case saReplace: List[d.Index].Info = Info; return true;
    case saSkip: break;
  }
  return false;
}
