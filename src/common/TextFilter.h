#pragma once
// Decides whether a text (in practice a file name) passes a user's filter:
// a list of wildcard masks, or one regular expression (PCRE2), which
// includes or excludes what matches, or is switched off.
//
// Mask list: elements separated by Separator ("|"); a leading "+" on the
// whole list ANDs the elements, otherwise they are ORed; an element starting
// with "!" is negated. In a file filter an element without extension gets
// ".*" (abc -> abc.*), and elements ending in "." or ".*" also match names
// without extension ("*." selects exactly those).
#include "common/base/Exceptions.h"
#include "common/fs/WildMask.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TFilterMode { fmOff = 0, fmInclude = 1, fmExclude = 2 };

class EFilterError : public Exception {
public:
  explicit EFilterError(const std::string& msg) : Exception(msg) {}
};

class TTextFilter {
public:
  // With ignoreCase the regular expression ignores case (masks always
  // ignore the case of ASCII letters).
  TTextFilter(bool isFileFilter, bool ignoreCase);
  ~TTextFilter();
  TTextFilter(const TTextFilter&) = delete;
  TTextFilter& operator=(const TTextFilter&) = delete;

  // Masks, mode off, mask list "*".
  void Reset();
  // Copies Regular, Mode, the mask list and Separator (not the expression).
  void Assign(const TTextFilter& filter);
  // Never raises.
  bool MatchesFilter(std::string_view text) const;

  // The expression when Regular is set, otherwise the mask list.
  std::string Filter() const;
  // Sets the expression (Regular) or the mask list. An invalid value raises
  // EFilterError and leaves the filter matching everything.
  void SetFilter(const std::string& value);
  std::string MatchAll() const { return FRegExp ? "." : "*"; }
  TFilterMode Mode() const { return FMode; }
  void SetMode(TFilterMode mode) { FMode = mode; }
  bool Regular() const { return FRegExp; }
  void SetRegular(bool regular) { FRegExp = regular; }
  char Separator() const { return FSep; }
  void SetSeparator(char sep);
  bool IsFileFilter() const { return FIsFileFilter; }

private:
  struct TElement {
    TWildMask Mask;
    bool Negated = false;
    bool Empty = false;
    bool NoExtToo = false;  // also tested as text + "." when the text has no extension
  };
  class TRegex;

  void CompileMasks();
  bool MatchesMasks(std::string_view text) const;
  void SetPattern(const std::string& pattern);

  bool FRegExp = false;
  bool FIsFileFilter;
  TFilterMode FMode = fmOff;
  std::string FMask = "*";
  char FSep = '|';
  bool FIgnoreCase;
  std::string FPattern = ".";
  mutable std::unique_ptr<TRegex> FRegex;  // compiled on first use
  std::vector<TElement> FElements;
  bool FAnd = false;
};
