/*
 * Stores and restores passwords with a key rebuilt from an encoded constant at each use, and rates
 * new passwords. PasswordScore adds points for length and character classes and deducts for
 * repeats, same-class neighbours and runs of three from the alphabet, digits and a symbol row.
 * PasswordQuality maps the score to a percentage, and PasswordBarPercent sets it to zero below a
 * minimum length. CheckNewPassword and NewPasswordMessage validate a new entry against its
 * repetition.
 */
#include "starter/StarterPasswords.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/crypto/CryptText.h"

#include <algorithm>
#include <cmath>
#include <utf8proc.h>
#include <vector>

namespace {
// The storage key is rebuilt from these at each use and never kept whole.
constexpr const char* StarterKeyConstant = "1C57C81E7FD299377425D0E0A6329E8DE13087B02AA1F387";
constexpr unsigned char StarterKeyMask = 0xA7;
constexpr int StoredLength = 64;

// Any character that is not a hex digit counts as 0, so a malformed constant still yields bytes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Rebuilds the key in three steps: hex pairs become bytes, each XORed with mask; pairs of those
// bytes are merged nibble by nibble, the split alternating between even and odd k; the first
// merged byte gives the key length.
TSecretBytes KeyWithMask(const std::string& hex, unsigned char mask) {
  std::string d;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    d += static_cast<char>(((HexDigit(hex[i]) << 4) | HexDigit(hex[i + 1])) ^ mask);
  std::string r;
  for (size_t k = 0; 2 * k + 1 < d.size(); ++k) {
    const auto a = static_cast<unsigned char>(d[2 * k]);
    const auto b = static_cast<unsigned char>(d[2 * k + 1]);
    r += static_cast<char>(k % 2 ? (a & 0xF0) | (b >> 4) : ((b << 4) & 0xFF) | (a & 0x0F));
  }
  TSecretBytes key;
  if (!r.empty()) {
    // The length byte is capped at the number of bytes that follow it, so the copy cannot read
    // past r.
    const size_t n = std::min<size_t>(static_cast<unsigned char>(r[0]), r.size() - 1);
    key = TSecretBytes(r.data() + 1, n);
  }
  WipeString(d);
  WipeString(r);
  return key;
}

std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    // Invalid UTF-8 is not rejected: each bad byte becomes one code point of its own value, so
    // lengths stay defined.
    if (n <= 0) {  // a stray byte counts as one character
      cp = *p;
      n = 1;
    }
    out += static_cast<char32_t>(cp);
    p += n;
    left -= n;
  }
  return out;
}

enum TCharClass { ccUpper, ccLower, ccDigit, ccOther };

TCharClass ClassOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return ccUpper;
  if (c >= 'a' && c <= 'z') return ccLower;
  if (c >= '0' && c <= '9') return ccDigit;
  return ccOther;
}

// Runs of three taken from Row, found forwards or reversed in Text.
int Sequences(const std::u32string& text, const std::u32string& row, size_t runs) {
  int found = 0;
  // Only the first runs start positions of row are tried; each run is also searched reversed and
  // counts at most once however often it occurs.
  for (size_t i = 0; i < runs && i + 3 <= row.size(); ++i) {
    std::u32string run = row.substr(i, 3);
    std::u32string rev(run.rbegin(), run.rend());
    if (text.find(run) != std::u32string::npos || text.find(rev) != std::u32string::npos) ++found;
  }
  return found;
}

std::u32string Lower(const std::u32string& s) {
  std::u32string r = s;
  for (char32_t& c : r)
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return r;
}
}  // namespace

TSecretBytes BuildStarterKey(const std::string& HexConstant) { return KeyWithMask(HexConstant, StarterKeyMask); }

std::string StorePassword(const TSecretBytes& Password) {
  // An empty password is stored as an empty string, and LoadPassword maps an empty string back to
  // an empty password.
  if (Password.Empty()) return {};
  const TSecretBytes key = BuildStarterKey(StarterKeyConstant);
  return EncryptPaddedText(key.Bytes(), Password.Bytes(), StoredLength, false);
}

TSecretBytes LoadPassword(const std::string& Stored) {
  if (Stored.empty()) return {};
  const TSecretBytes key = BuildStarterKey(StarterKeyConstant);
  return TSecretBytes(DecryptText(key.Bytes(), Stored, false));
}

int PasswordScore(const std::string& Text) {
  std::u32string t;
  for (char32_t c : CodePoints(Text))
    if (c != ' ') t += c;
  const int L = static_cast<int>(t.size());
  if (L == 0) return 0;
  int U = 0, Lo = 0, N = 0, S = 0, M = 0, CU = 0, CL = 0, CN = 0;
  for (int i = 0; i < L; ++i) {
    const TCharClass c = ClassOf(t[static_cast<size_t>(i)]);
    const bool consecutive = i > 0 && ClassOf(t[static_cast<size_t>(i - 1)]) == c;
    switch (c) {
      case ccUpper: ++U; CU += consecutive; break;
      case ccLower: ++Lo; CL += consecutive; break;
      case ccDigit: ++N; CN += consecutive; break;
      case ccOther: ++S; break;  // consecutive others are not deducted
    }
    // M counts digits and symbols in the middle, never at the first or last position.
    if ((c == ccDigit || c == ccOther) && i > 0 && i < L - 1) ++M;
  }
  double R = 0;
  int RC = 0;
  for (int i = 0; i < L; ++i) {
    bool repeated = false;
    for (int j = 0; j < L; ++j)
      if (j != i && t[static_cast<size_t>(i)] == t[static_cast<size_t>(j)]) {
        repeated = true;
        // Each repeated character adds L divided by its distance to every equal character, and R
        // is then averaged over the characters not yet counted as repeated; for "aaa" R ends at
        // 14.
        R += static_cast<double>(L) / std::abs(j - i);
      }
    if (repeated) {
      ++RC;
      const int UC = L - RC;
      R = UC ? std::ceil(R / UC) : std::ceil(R);
    }
  }
  const std::u32string lower = Lower(t);
  const int SA = Sequences(lower, U"abcdefghijklmnopqrstuvwxyz", 24);
  const int SN = Sequences(lower, U"0123456789", 8);
  const int SS = Sequences(lower, U"!@#$%^&+-/*=?()[]{}~", 18);
  const int LO = (U + Lo > 0 && N == 0 && S == 0) ? L : 0;
  const int DO = (U == 0 && Lo == 0 && S == 0 && N > 0) ? L : 0;
  // Q counts met requirements: more than 7 characters, and each of the four classes present.
  const int Q = (L > 7) + (U > 0) + (Lo > 0) + (N > 0) + (S > 0);

  // Worked example "aaa": base 12, lower case only so no class bonus, deductions LO 3, R 14 and 4
  // for two consecutive lower-case letters give -9, clamped to 0.
  int score = 4 * L;
  if (U > 0 && U < L) score += 2 * (L - U);
  if (Lo > 0 && Lo < L) score += 2 * (L - Lo);
  if (N > 0 && N < L) score += 4 * N;
  score += 6 * S;
  if (DO == 0) score += 2 * M;
  if (Q >= 4) score += 2 * Q;
  score -= LO + DO + static_cast<int>(R) + 2 * CU + 2 * CL + 2 * CN + 3 * SA + 3 * SN + 3 * SS;
  return std::clamp(score, 0, 500);
}

int PasswordQuality(const std::string& Text) {
  // A saturating curve through 0 at score 0 and 100 at score 500; the
  // 0.993 lifts its value at 500 (1 - e^-5) to 100.
  const double s = PasswordScore(Text);
  // Example: score 100 gives 1 - e^-1 = 0.632, divided by 0.993 is 0.637, rounded to 64.
  const long p = std::lround((1.0 - std::exp(-s / 100.0)) / 0.993 * 100.0);
  return static_cast<int>(std::clamp(p, 0L, 100L));
}

int PasswordBarPercent(const std::string& Text, unsigned MinLength) {
  return CodePoints(Text).size() < MinLength ? 0 : PasswordQuality(Text);
}

TNewPasswordCheck CheckNewPassword(const std::string& Password, const std::string& Repeat, unsigned MinLength,
                                   bool Confirm) {
  // Without confirmation any input, even an empty one, is accepted.
  if (!Confirm) return npAccepted;
  // An empty password counts as long enough, so an empty entry with an empty repeat is accepted.
  const bool longEnough = Password.empty() || CodePoints(Password).size() >= MinLength;
  if (Password == Repeat && longEnough) return npAccepted;
  // Too short is reported ahead of a mismatch: with minimum 8, "" against "x" gives npTooShort.
  return CodePoints(Password).size() < MinLength ? npTooShort : npMismatch;
}

std::string NewPasswordMessage(TNewPasswordCheck Check, unsigned MinLength) {
  switch (Check) {
    case npTooShort: return SafeFormat(Tr("Minimum length of password is %u characters"), {MinLength});
    case npMismatch: return Tr("Passwords do not match!");
    case npAccepted: break;
  }
  return {};
}

std::string GroupPasswordPrompt(const std::string& User, const std::string& Group) {
  return SafeFormat(Tr("Enter the password for user \"%s\"\r\nto start the the backups of group \"%s\""), {User, Group});
}

std::string TaskPasswordPrompt(const std::string& User, const std::string& TaskFile) {
  return SafeFormat(Tr("Enter the password for user \"%s\"\r\nto start the backup task \"%s\""), {User, TaskFile});
}
