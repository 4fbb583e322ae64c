/*
 * Builds the restore program's user-facing texts: counts, summary lines, the progress counter,
 * thousands-grouped numbers and control-escaped names. Each format is translated through TrRestore
 * and filled by SafeFormat. Count3 chooses the zero, one or many form, and the N_ literals reach
 * it untranslated. TCounterText translates its texts once and turns numeric conversions into %s,
 * so that GroupedNumber strings can fill them.
 */
#include "restore/RestoreTranslate.h"
#include "restore/RestoreTexts.h"

#include "common/LocaleFormats.h"
#include "common/base/SafeFormat.h"
#include "common/Size.h"
#include "common/base/Translate.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <vector>

namespace {
// Only 0 and 1 have their own texts; any other count, e.g. 42, fills the many form and gives "42
// files" when untranslated.
std::string Count3(uint64_t n, const char* none, const char* one, const char* many) {
  if (n == 0) return TrRestore(none);
  if (n == 1) return TrRestore(one);
  return SafeFormat(TrRestore(many), {static_cast<unsigned long long>(n)});
}

// fmt with every %u / %d conversion turned into %s, for grouped texts.
std::string GroupedFormat(const std::string& fmt) {
  std::string f;
  f.reserve(fmt.size());
  for (size_t i = 0; i < fmt.size(); ++i) {
    f.push_back(fmt[i]);
    if (fmt[i] != '%') continue;
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      f.push_back(fmt[++i]);
      continue;
    }
    // Digits, ':', '-' and '.' after the '%' are copied unchanged and only the final conversion
    // letter is replaced; "%%" stays a literal percent.
    size_t j = i + 1;
    while (j < fmt.size() && ((fmt[j] >= '0' && fmt[j] <= '9') || fmt[j] == ':' || fmt[j] == '-' || fmt[j] == '.'))
      f.push_back(fmt[j++]);
    if (j < fmt.size()) {
      const char c = fmt[j];
      f.push_back(c == 'u' || c == 'd' || c == 'U' || c == 'D' ? 's' : c);
    }
    // i lands on the conversion letter and the loop's ++i steps past it; a '%' at the very end
    // leaves j at the end, which stops the loop.
    i = j;
  }
  return f;
}

char DecimalSeparator() {
  const char* s = nl_langinfo(RADIXCHAR);
  // Falls back to '.' when the locale gives no radix text or one longer than a byte.
  return s && s[0] && !s[1] ? s[0] : '.';
}
}  // namespace

std::string FileCountText(uint64_t count) { return Count3(count, N_("No files"), N_("1 file"), N_("%u files")); }

std::string ErrorCountText(uint64_t errors) { return Count3(errors, N_("No errors"), N_("1 error"), N_("%u errors")); }

std::string FilesRestoredText(uint64_t restored, uint64_t total) {
  return SafeFormat(TrRestore("%u of %u files restored"),
                    {static_cast<unsigned long long>(restored), static_cast<unsigned long long>(total)});
}

TCounterText::TCounterText()
    : FOfTotal(GroupedFormat(TrRestore("%u of %u files restored"))),
      FNone(TrRestore("No files restored")),
      FOne(TrRestore("1 file restored")),
      FMany(GroupedFormat(TrRestore("%u files restored"))) {
  // A single "%s", e.g. "%s files restored", splits into an empty head and " files restored", and
  // operator() then concatenates instead of calling SafeFormat; a second '%' or another conversion
  // leaves FSplit false.
  const size_t at = FMany.find('%');
  if (at != std::string::npos && FMany.compare(at, 2, "%s") == 0 && FMany.find('%', at + 2) == std::string::npos) {
    FSplit = true;
    FManyHead = FMany.substr(0, at);
    FManyTail = FMany.substr(at + 2);
  }
}

std::string TCounterText::operator()(uint64_t restored, uint64_t total) const {
  // A total above zero always picks the "of" form, even when restored is 0 or 1.
  if (total > 0) return SafeFormat(FOfTotal, {GroupedNumber(restored), GroupedNumber(total)});
  if (restored == 0) return FNone;
  if (restored == 1) return FOne;
  if (FSplit) return FManyHead + GroupedNumber(restored) + FManyTail;
  return SafeFormat(FMany, {GroupedNumber(restored)});
}

// A new TCounterText is built on each call, so its texts are translated again every time.
std::string CounterText(uint64_t restored, uint64_t total) { return TCounterText()(restored, total); }

std::string RestoreSummaryLine(uint64_t restored, uint64_t total, uint64_t errors) {
  return FilesRestoredText(restored, total) + " (" + ErrorCountText(errors) + ")";
}

std::string CopiedWithErrorsText(uint64_t copied, uint64_t errors) {
  return SafeFormat(TrRestore("%u files copied"), {static_cast<unsigned long long>(copied)}) + " - " +
         SafeFormat(TrRestore("%u errors"), {static_cast<unsigned long long>(errors)});
}

std::string RestoredWithErrorsText(uint64_t restored, uint64_t total, uint64_t errors) {
  return FilesRestoredText(restored, total) + " - " +
         SafeFormat(TrRestore("%u errors"), {static_cast<unsigned long long>(errors)});
}

std::string ScheduleSummaryText(uint64_t restored, uint64_t total, uint64_t restoredSize, uint64_t plannedSize) {
  const char sep = DecimalSeparator();
  return SafeFormat(TrRestore("%u of %u files restored (%s of %s)"),
                    {static_cast<unsigned long long>(restored), static_cast<unsigned long long>(total),
                     SizeText(restoredSize, sep), SizeText(plannedSize, sep)});
}

std::string FilesCopiedText(uint64_t copied) {
  return Count3(copied, N_("No files copied"), N_("1 file copied"), N_("%u files copied"));
}

std::string GroupedNumber(uint64_t value) {
  std::string digits = std::to_string(value);
  // Values up to 9999 stay ungrouped, so 9999 prints as "9999" but 10000 as "10,000" with a ','
  // separator.
  if (value <= 9999) return digits;
  const char* sep = nl_langinfo(THOUSEP);
  const std::string s = sep && *sep ? sep : ",";
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose remaining count, itself included, is a multiple of
    // three: for 1234567 (7 digits) at i=1 and i=4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += s;
    out.push_back(digits[i]);
  }
  return out;
}

std::string LocalDateTimeText(TDateTime dt) { return LocaleDateTimeText(dt); }

namespace {
// Length of the control character at text[i] (0: none).
size_t ControlAt(const std::string& text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // C0 controls and DEL take one byte; 0xC2 followed by 0x80-0x9F is the two-byte UTF-8 form of a
  // C1 control.
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto d = static_cast<unsigned char>(text[i + 1]);
    if (d >= 0x80 && d <= 0x9F) return 2;
  }
  return 0;
}
}  // namespace

std::string EscapeControls(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && ControlAt(text, i) == 0) ++i;
  // Text without any control is returned as it is, and the rebuild below is skipped.
  if (i == text.size()) return text;
  static const char hex[] = "0123456789abcdef";
  std::string out = text.substr(0, i);
  while (i < text.size()) {
    const size_t n = ControlAt(text, i);
    if (n == 0) {
      out += text[i++];
      continue;
    }
    // Each byte of a control becomes lowercase \xHH, so "a\nb" turns into "a\x0ab" and a C1
    // control yields two escapes.
    for (size_t k = 0; k < n; ++k, ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
