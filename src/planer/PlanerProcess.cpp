/*
 * Starts external programs through the platform process layer and turns EProcessError into a
 * return value, so callers get a code or a text instead of an exception.
 */
#include "planer/PlanerProcess.h"
#include "common/CommandLineText.h"
#include "common/fs/WinError.h"
#include "platform/Process.h"

uint32_t StartProcess(const std::string& Path, const std::string& Arguments, bool Wait) {
  // An empty path would make the first argument the program.
  if (Path.empty()) return ERROR_FILE_NOT_FOUND;
  try {
    TProcessHandle process = StartProcess(QuoteIfContains(Path, "") + " " + Arguments);
    if (!Wait) {
      process.Release();
      return 0;
    }
    return WaitProcess(process, 0);
  } catch (const EProcessError& e) {
    return e.Code;
  }
}

std::string StartTaskEditor(const std::string& AvPath, const std::string& Task) {
  try {
    // AvPath and Task are quoted only when they contain a space, and the switches after them are
    // fixed.
    StartDetached(QuoteIfContains(AvPath, " ") + " " + QuoteIfContains(Task, " ") + " /startapp:avplaner /edit");
    return {};
  } catch (const EProcessError& e) {
    return e.what();
  }
}
