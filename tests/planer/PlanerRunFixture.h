#pragma once
// A schedule run without a main program: starts are recorded and answered
// from a list of codes, messages and questions from a list of answers,
// events read back from the sandbox's event-log file.
#include "planer/PlanerSettings.h"
#include "planer/ScheduleRun.h"
#include "support/TestEnv.h"
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

struct TRecordedStart {
  std::string Path, Arguments;
  bool Wait;
};

class TRecordingQuery : public TPlanerQuery {
public:
  void ShowError(const std::string& Text) override { Shown.push_back("error: " + Text); }
  void ShowInfo(const std::string& Text, int Delay) override {
    Shown.push_back("info(" + std::to_string(Delay) + "): " + Text);
  }
  bool AskYesNo(const std::string& Text) override {
    Shown.push_back("ask: " + Text);
    if (Answers.empty()) throw std::logic_error("unexpected question: " + Text);
    const bool a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::vector<std::string> Shown;
  std::deque<bool> Answers;
};

class PlanerRunFixture {
public:
  PlanerRunFixture();
  ~PlanerRunFixture();
  // Writes Schedules as the settings file and keeps them as the list.
  void Store(const TSchedules& Schedules);
  // The event-log lines written since the last call.
  std::vector<std::string> TakeEvents();
  std::string EventFile() const;

  ScopedTempDir Dir;
  TPlanerRun Run;
  TSchedules Schedules;
  TRecordingQuery Query;
  std::vector<TRecordedStart> Starts;
  std::deque<uint32_t> Codes;  // returned by the starts in turn; 0 when empty
};

// Day numbers of a known week: 2026-12-14 is a Monday.
inline constexpr int Monday = 46370;
