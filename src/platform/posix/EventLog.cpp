/*
 * Reports events either as tab-separated lines appended to the file named by ARCAVO_EVENTLOG_FILE
 * or, when that variable is unset or empty, to syslog with the source as identity. Whether a
 * source is registered is looked up as a key in the machine registry store.
 */
#include "platform/EventLog.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

namespace {
// Backslash escapes for tab, line breaks and backslash keep each event on one line, with fields
// split only by real tabs.
std::string Escaped(const std::string& S) {
  std::string out;
  for (char c : S) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::string IdText(uint32_t EventId) {
  char buf[16];
  // Eight upper-case hex digits: 255 gives "0x000000FF".
  std::snprintf(buf, sizeof buf, "0x%08X", EventId);
  return buf;
}

// One write of the whole line, so entries of concurrent runs do not mix.
int AppendLine(const std::string& File, const std::string& Line) {
  // Created with mode 0600 when missing; O_APPEND puts each write at the current end of the file.
  const int fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const ssize_t n = ::write(fd, Line.data(), Line.size());
  // A short write is reported as EIO, and a failed one as its errno.
  const int err = n == static_cast<ssize_t>(Line.size()) ? 0 : (n < 0 ? errno : EIO);
  ::close(fd);
  return err;
}
}  // namespace

int ReportEvent(const std::string& Source, TEventType Type, uint16_t Category,
                const std::vector<std::string>& Strings, uint32_t EventId) {
  const std::string file = GetEnv("ARCAVO_EVENTLOG_FILE");
  if (!file.empty()) {
    // Fields in order: source, "error" or "information", category, id, then each string.
    std::string line = Escaped(Source) + '\t' + (Type == etError ? "error" : "information") + '\t' +
                       std::to_string(Category) + '\t' + IdText(EventId);
    for (const std::string& s : Strings) line += '\t' + Escaped(s);
    return AppendLine(file, line + '\n');
  }
  // The texts belong to the source's registration elsewhere; the journal
  // gets the identifier and the insertion strings.
  std::string msg = IdText(EventId);
  for (const std::string& s : Strings) msg += " | " + s;
  // LOG_PID adds the process id; the log is opened and closed per event, so the identity pointer
  // into Source is used only while Source lives.
  openlog(Source.c_str(), LOG_PID, LOG_USER);
  // The message goes through "%s", so a '%' in the strings is not read as a format.
  syslog(Type == etError ? LOG_ERR : LOG_INFO, "%s", msg.c_str());
  closelog();
  return 0;
}

std::string EventSourceKey(const std::string& Source) {
  return "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\" + Source;
}

bool IsEventSourceRegistered(const std::string& Source) {
  // Only the presence of the key counts.
  return RegistryKeyExists(TRegRoot::LocalMachine, EventSourceKey(Source));
}
