#pragma once
// Formatting that never raises: a Delphi-style format string
// (%[index:][-][width][.prec]type with s, d, u, x, e, f, g, n; "*" takes a
// width or precision from the arguments; %%) filled from a list of
// arguments. A broken format (unknown type, missing or mismatched argument,
// as a faulty translation may have) gives "Format error: " + the format.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

class TFormatArg {
public:
  TFormatArg(const std::string& s) : FValue(s) {}
  TFormatArg(const char* s) : FValue(std::string(s ? s : "")) {}
  TFormatArg(int v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(unsigned v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(long v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(unsigned long v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(long long v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(unsigned long long v) : FValue(static_cast<int64_t>(v)) {}
  TFormatArg(double v) : FValue(v) {}
  const std::variant<std::string, int64_t, double>& Value() const { return FValue; }

private:
  std::variant<std::string, int64_t, double> FValue;
};

std::string SafeFormat(const std::string& fmt, std::initializer_list<TFormatArg> args = {}) noexcept;
