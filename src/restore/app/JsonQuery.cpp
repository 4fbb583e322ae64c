/*
 * Turns the reports of a restore run into JSON objects, one per line, written to a file
 * descriptor. Every reporting method takes FLock, builds its object from Field pieces with each
 * text passed through JsonString, and hands it to Line, so objects from different threads never
 * interleave. Progress and current-file reports share FFile and FPercent and are throttled by
 * ProgressInterval. Information, ErrorListSummary, ShowPreview and SetMessage store the latest
 * human message in FMessage, which Summary writes.
 */
#include "restore/app/JsonQuery.h"

#include "common/base/StrUtils.h"
#include "restore/DayNumbers.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// A progress line closer than this to the previous one is dropped, not queued; the next line that
// passes carries the latest file and percent.
constexpr auto ProgressInterval = std::chrono::milliseconds(250);

const char* StatusName(TFileStatus status) {
  switch (status) {
    case fsRestored: return "restored";
    case fsTested: return "tested";
    case fsKept: return "kept";
    case fsFailed: return "failed";
    default: return "untested";
  }
}

// Length of the UTF-8 sequence at s[i], 0 when it is not one.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
  // four, and a continuation byte or 0xF8 and above gives 0. For example, 0xC3 0xA9 gives 2,
  // because 0xC3>>5 is 6 and 0xA9 has the 10xxxxxx form.
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the text counts as invalid too.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// Begins with a comma, so each object opens with its "type" member and the Field pieces follow it.
std::string Field(const char* name, const std::string& value) { return std::string(",\"") + name + "\":" + value; }

// A preview line as an object: a folder header or a file line.
std::string PreviewLine(const std::string& text) {
  // A text starting with "*.\" is a folder header, and its rest is the folder. Other texts lose
  // their first character and are split at "|": for example, "xa.txt|d|s" gives
  // {"name":"a.txt","date":"d","size":"s"}.
  if (text.rfind("*.\\", 0) == 0) return "{\"dir\":" + JsonString(text.substr(3)) + "}";
  const std::vector<std::string> parts = SplitString(text.substr(text.empty() ? 0 : 1), '|');
  std::string o = "{\"name\":" + JsonString(parts.empty() ? "" : parts[0]);
  if (parts.size() > 1) o += Field("date", JsonString(parts[1]));
  if (parts.size() > 2) o += Field("size", JsonString(parts[2]));
  return o + "}";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    // Each byte that does not start a valid sequence becomes one U+FFFD escape, and the scan
    // resumes at the next byte.
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out + "\"";
}

void TJsonQuery::Line(const std::string& object) {
  const std::string line = object + "\n";
  size_t done = 0;
  while (done < line.size()) {
    // write may take only part of the line, so the loop continues from where it stopped until the
    // whole line is out.
    const ssize_t n = ::write(FFd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Other failures also drop the rest of the line without a report, so a lost reader does not
    // stop the run.
    if (n <= 0) return;  // a closed pipe: the reader left
    done += static_cast<size_t>(n);
  }
}

void TJsonQuery::ProgressLine(bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - FLastProgress < ProgressInterval) return;
  FLastProgress = now;
  Line("{\"type\":\"progress\"" + Field("file", JsonString(FFile)) + Field("percent", std::to_string(FPercent)) +
       "}");
}

void TJsonQuery::Error(const std::string& text) {
  std::lock_guard lock(FLock);
  Line("{\"type\":\"error\"" + Field("message", JsonString(text)) + "}");
}

void TJsonQuery::Information(const std::string& text) {
  std::lock_guard lock(FLock);
  FMessage = text;
  Line("{\"type\":\"info\"" + Field("message", JsonString(text)) + "}");
}

void TJsonQuery::ErrorListSummary(const std::string& summary, const std::vector<std::string>& lines) {
  std::lock_guard lock(FLock);
  FMessage = summary;
  std::string list;
  for (const std::string& l : lines) list += (list.empty() ? "" : ",") + JsonString(l);
  Line("{\"type\":\"error_list\"" + Field("message", JsonString(summary)) + Field("lines", "[" + list + "]") + "}");
}

void TJsonQuery::CurrentFile(const std::string& text) {
  std::lock_guard lock(FLock);
  // An empty name, or the file already reported, writes nothing.
  if (text.empty() || text == FFile) return;
  FFile = text;
  ProgressLine(false);
}

void TJsonQuery::Progress(int percent) {
  std::lock_guard lock(FLock);
  // Clamped to 0..100: -5 gives 0 and 130 gives 100.
  FPercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  ProgressLine(false);
}

void TJsonQuery::FileDone(const TFileOutcome& outcome) {
  std::lock_guard lock(FLock);
  std::string o = "{\"type\":\"file\"" + Field("name", JsonString(outcome.Name)) +
                  Field("status", JsonString(StatusName(outcome.Status)));
  if (!outcome.Message.empty()) o += Field("message", JsonString(outcome.Message));
  Line(o + "}");
}

void TJsonQuery::ShowPreview(const TRestorePreview& preview) {
  std::lock_guard lock(FLock);
  FMessage = preview.Summary;
  std::string lines;
  for (const TPreviewLine& l : preview.Lines) lines += (lines.empty() ? "" : ",") + PreviewLine(l.Text);
  Line("{\"type\":\"preview\"" + Field("title", JsonString(preview.Title)) + Field("base", JsonString(preview.BaseDir)) +
       Field("message", JsonString(preview.Summary)) + Field("lines", "[" + lines + "]") + "}");
}

namespace {
// The fields a listed file and a version share.
std::string FileFields(const TListedFile& f) {
  return Field("kind", JsonString(BackupKindName(f.Kind))) + Field("size", std::to_string(f.Size)) +
         Field("date", JsonString(IsoDateTimeText(f.Time))) + Field("path", JsonString(f.Path)) +
         Field("source", JsonString(f.Source));
}
}  // namespace

void TJsonQuery::Entry(const TListedFile& file) {
  std::lock_guard lock(FLock);
  Line("{\"type\":\"entry\"" + FileFields(file) + "}");
}

void TJsonQuery::Version(const TFileVersion& v) {
  std::lock_guard lock(FLock);
  std::string args;
  for (const std::string& a : v.Arguments) args += (args.empty() ? "" : ",") + JsonString(a);
  Line("{\"type\":\"version\"" + Field("run", JsonString(v.Run)) +
       Field("security_copy", v.SecurityCopy ? "true" : "false") + FileFields(v.File) +
       Field("arguments", "[" + args + "]") + "}");
}

void TJsonQuery::SetMessage(const std::string& text) {
  std::lock_guard lock(FLock);
  FMessage = text;
}

void TJsonQuery::Summary(const TJsonSummary& s) {
  std::lock_guard lock(FLock);
  // FMessage holds whichever human text was stored last, or is empty when none was stored.
  Line("{\"type\":\"summary\"" + Field("mode", JsonString(s.Mode)) + Field("ok", std::to_string(s.Ok)) +
       Field("failed", std::to_string(s.Failed)) + Field("untested", std::to_string(s.Untested)) +
       Field("total", std::to_string(s.Total)) + Field("stopped", s.Stopped ? "true" : "false") +
       Field("exit_status", std::to_string(s.ExitStatus)) + Field("message", JsonString(FMessage)) + "}");
}
