/*
 * Turns a platform code into a message. Zero gives no text, and the scheduler codes named here
 * have fixed texts. Codes of the form 0x8007xxxx use the system text of their low 16 bits, so
 * 0x80070005 gives WinErrorText(5). Any other code is printed as eight hex digits.
 */
#include "tasksched/TaskErrors.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"
#include "common/fs/WinError.h"

std::string TaskErrorText(uint32_t code) {
  switch (code) {
    case 0: return {};
    case TaskErrPlatformTooOld: return TrUnits("The task scheduler is not available on this system");
    case TaskErrServiceNotRunning: return TrUnits("The task service is not running");
    case TaskErrNotRunning: return TrUnits("The task is not running");
    case TaskErrMalformedXml: return TrUnits("The task XML is malformed");
    case TaskErrCannotStart: return TrUnits("The task could not be started");
    default: break;
  }
  if ((code & 0xFFFF0000u) == 0x80070000u) return WinErrorText(static_cast<int>(code & 0xFFFFu));
  return SafeFormat(TrUnits("Error 0x%.8x"), {static_cast<unsigned long long>(code)});
}
