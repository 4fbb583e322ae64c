#pragma once
// Errors of the task platform: HRESULT-style codes (negative when read as
// a signed 32-bit value) and the exception that carries one. Folder
// operations catch it and keep code and text; property accessors and the
// run/stop/enable operations let it reach the caller.
#include "common/base/Exceptions.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t TaskErrPlatformTooOld = 0xA0001322;      // scheduler not available
inline constexpr uint32_t TaskErrServiceNotRunning = 0x80041315;   // SCHED_E_SERVICE_NOT_RUNNING
inline constexpr uint32_t TaskErrTaskNotFound = 0x80070002;        // no such task
inline constexpr uint32_t TaskErrAccessDenied = 0x80070005;
inline constexpr uint32_t TaskErrInvalidArg = 0x80070057;          // Windows error 87
inline constexpr uint32_t TaskErrAccountUnknown = 0x80070534;      // Windows error 1332
inline constexpr uint32_t TaskErrNotRunning = 0x80041321;          // SCHED_E_TASK_NOT_RUNNING
inline constexpr uint32_t TaskErrMalformedXml = 0x80041318;        // SCHED_E_MALFORMEDXML
inline constexpr uint32_t TaskErrCannotStart = 0x8004130F;         // start not allowed / failed

// Win32 error -> HRESULT (0x8007xxxx), as a platform code.
inline constexpr uint32_t TaskErrFromWin32(uint32_t err) { return err == 0 ? 0 : (0x80070000u | (err & 0xFFFFu)); }

class ETaskSchedulerError : public Exception {
public:
  ETaskSchedulerError(const std::string& msg, uint32_t code) : Exception(msg), Code(code) {}
  uint32_t Code;
};

// Text of a platform code: the code's own text when known, else the system
// text of its Win32 part (strerror of the mapped errno) or a hex number.
std::string TaskErrorText(uint32_t code);
