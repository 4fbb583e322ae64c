#pragma once
// The text filter's wildcard masks: "*" any run of characters (also none),
// "?" one character, "[abc]" / "[a-z]" one character of a set, "[!...]" one
// character outside it. ASCII letters match without regard to case, other
// characters exactly. A mask is compiled once; matching allocates nothing.
#include <cstdint>
#include <string_view>
#include <vector>

class TWildMask {
public:
  // Compiles mask; false (and Valid() false) for an unclosed set, a set
  // starting with a range ("-" first), or more than 30 "*" that precede
  // other mask elements.
  bool Compile(std::string_view mask);
  bool Valid() const { return FValid; }
  // Whether the whole text matches. With appendDot the text is tested as if
  // it ended with one more ".". An invalid mask matches nothing.
  bool Matches(std::string_view text, bool appendDot = false) const;

private:
  enum class TOp : uint8_t { Literal, Any, Set, Star };
  struct TItem {
    TOp Op;
    bool Negate;       // set: "[!...]"
    uint32_t Char;     // literal: code point, ASCII letters upper case
    uint32_t First;    // set: slice of FRanges
    uint32_t Count;
  };
  bool MatchSet(const TItem& item, uint32_t c) const;
  bool MatchSuffix(std::string_view text, bool appendDot) const;

  std::vector<TItem> FItems;
  std::vector<std::pair<uint32_t, uint32_t>> FRanges;
  std::vector<char> FSuffix;  // "*" + ASCII literals: the literals, upper case
  bool FValid = false;
  bool FSuffixOnly = false;
};
