#pragma once
// The event log: entries go to syslog with the source as identifier, or,
// when ARCAVO_EVENTLOG_FILE names a file, are appended to that file as one
// line each: source, type, category, identifier (0x%08X) and the insertion
// strings, separated by tabs (tab, line breaks and backslash in a string
// written as \t, \n, \r and \\).
#include <cstdint>
#include <string>
#include <vector>

enum TEventType : uint16_t { etError = 1, etInformation = 4 };

// 0 on success, else the errno value of the failed write.
int ReportEvent(const std::string& Source, TEventType Type, uint16_t Category,
                const std::vector<std::string>& Strings, uint32_t EventId);
// True when the machine store has the key
// SYSTEM\CurrentControlSet\Services\Eventlog\Application\<Source>.
bool IsEventSourceRegistered(const std::string& Source);
// The key that registers Source.
std::string EventSourceKey(const std::string& Source);
