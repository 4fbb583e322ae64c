#pragma once
// Gives a process-wide value (ProgramDir, ProgramName, AppPath,
// ProgramVersionInfo, ...) back when the scope ends, however the test
// left it: a failed assertion must not leak a test's folders into the next.
#include <utility>

template <class T>
class ScopedValue {
public:
  explicit ScopedValue(T& value) : FValue(value), FOld(value) {}
  ScopedValue(T& value, T replacement) : ScopedValue(value) { FValue = std::move(replacement); }
  ~ScopedValue() { FValue = std::move(FOld); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

private:
  T& FValue;
  T FOld;
};
