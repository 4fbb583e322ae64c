/*
 * Builds a TPlanerRun that never starts a process: Start records each call and answers with the
 * next queued code, or 0 once the queue is empty. The event-log file named by ARCAVO_EVENTLOG_FILE
 * is deleted on construction and destruction and read back by TakeEvents, so each test sees only
 * its own events.
 */
#include "PlanerRunFixture.h"
#include "support/FixtureFiles.h"
#include <cstdio>
#include <cstdlib>
#include <sstream>

PlanerRunFixture::PlanerRunFixture() {
  Run.AvPath = "/opt/arcavo/Arcavo";
  Run.IniName = Dir / "AvPlaner.ini";
  Run.DefOptions = " /hide /logmode:1";
  Run.EventLogEnabled = true;
  Run.Today = Monday;
  // The lambda captures this, so the fixture must outlive every use of Run.
  Run.Start = [this](const std::string& Path, const std::string& Arguments, bool Wait) {
    Starts.push_back({Path, Arguments, Wait});
    if (Codes.empty()) return 0u;
    const uint32_t c = Codes.front();
    Codes.pop_front();
    return c;
  };
  std::remove(EventFile().c_str());
}

PlanerRunFixture::~PlanerRunFixture() { std::remove(EventFile().c_str()); }

std::string PlanerRunFixture::EventFile() const { return std::getenv("ARCAVO_EVENTLOG_FILE"); }

void PlanerRunFixture::Store(const TSchedules& S) {
  Schedules = S;
  TPlanerSettings settings;
  settings.Schedules = S;
  SavePlanerSettings(Run.IniName, settings);
}

std::vector<std::string> PlanerRunFixture::TakeEvents() {
  std::vector<std::string> lines;
  // The file is opened only to check that it exists; if it is absent, no events were written.
  std::FILE* f = std::fopen(EventFile().c_str(), "r");
  if (!f) return lines;
  std::fclose(f);
  std::istringstream in(ReadFileBytes(EventFile()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::remove(EventFile().c_str());
  return lines;
}
