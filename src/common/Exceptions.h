#pragma once
// Exception classes shared by the engine units. Messages are UTF-8.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

// Input/output error carrying a Windows error code.
class EInOutError : public Exception {
public:
  EInOutError(const std::string& msg, int errorCode) : Exception(msg), ErrorCode(errorCode) {}
  int ErrorCode;
};
