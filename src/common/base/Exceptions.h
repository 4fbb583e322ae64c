#pragma once
// Exception classes shared by the engine units. Messages are UTF-8.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

// A stream could not move its bytes.
class EStreamError : public Exception {
public:
  using Exception::Exception;
};

// Input/output error carrying a Windows error code; a failed file stream
// is a stream error to the code that reads it.
class EInOutError : public EStreamError {
public:
  EInOutError(const std::string& msg, int errorCode) : EStreamError(msg), ErrorCode(errorCode) {}
  int ErrorCode;
};
