// Writes a small sample backup as the backup program makes them, for the
// demo restore (scripts/demo-restore.sh) on machines without a display:
//
//   OUT/demo-password.txt        the demo password of every encrypted file
//   OUT/backup/directory/        plain files, .gz, .gze, .enc and one-file
//                                zip archives (one of them AES-encrypted)
//   OUT/backup/archive/backup.zip  a zip archive split into three segments
//                                (backup.z01, backup.z02, backup.zip)
//   OUT/backup/schedule/         three dated runs (BD20240501, BD20240503,
//                                BD20240505) and a folder that is no run
//   OUT/expected/directory|archive|schedule/
//                                what each restore must give; the schedule
//                                one is the state of 4 May 2024
#include "common/fs/FileTimes.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "support/EncFixture.h"
#include "support/FixtureFiles.h"
#include "support/GzFixture.h"
#include "support/ZipFixture.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Documented in docs/avrestore-cli.md; a demo only, never a real secret.
constexpr const char* DemoPassword = "arcavo-demo";

// A clock time as the local clock shows it. UnixTime and DosTime read it field by field, and
// DosTime keeps only even seconds.
struct TLocalTime {
  int Year, Month, Day, Hour, Minute, Second;
};

// mktime reads the fields in the machine's local zone, and tm_isdst = -1 lets the C library decide
// whether daylight saving applies. The same TLocalTime can therefore give different results on
// machines in different zones.
int64_t UnixTime(const TLocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.Year - 1900;
  tm.tm_mon = t.Month - 1;
  tm.tm_mday = t.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// The date goes in the high 16 bits (years since 1980 from bit 25, month from 21, day from 16) and
// the time in the low 16 (hour from 11, minute from 5, seconds halved). For 9:30:00 on 5 May 2024
// this gives (44<<25)|(5<<21)|(5<<16)|(9<<11)|(30<<5) = 1487227840.
uint32_t DosTime(const TLocalTime& t) {
  return static_cast<uint32_t>(((t.Year - 1980) << 25) | (t.Month << 21) | (t.Day << 16) | (t.Hour << 11) |
                               (t.Minute << 5) | (t.Second / 2));
}

// Text that compresses well, and bytes that do not (so the split archive
// really spans its segments).
std::string Lines(const std::string& title, int count) {
  std::string s = title + "\n";
  for (int i = 1; i <= count; ++i) s += "  line " + std::to_string(i) + " of " + title + "\n";
  return s;
}
std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    // A linear congruential step wrapping at 2^32 that keeps only the top byte of each state. The
    // same seed always gives the same bytes, so every rerun writes identical files.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// Falls back to "." when getcwd fails, for example on a path longer than the 4096-byte buffer.
std::string CurrentDir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// Writes below one root folder, and every method takes a path relative to it. This lets the same
// relative names serve both the backup trees and the expected trees.
class TSample {
public:
  explicit TSample(std::string root) : FRoot(std::move(root)) {}

  std::string Path(const std::string& rel) const { return JoinPath(FRoot, rel); }
  std::string Dir(const std::string& rel) const {
    const std::string p = Path(rel);
    ForceDirectories(ExtractFileDir(p));
    return p;
  }
  // Writes the file first and stamps its time afterwards, because the write itself would set the
  // file time to now.
  void Plain(const std::string& rel, const std::string& data, const TLocalTime& t) const {
    WriteFileBytes(Dir(rel), data);
    SetTime(rel, t);
  }
  // Throws when SetFileLastWriteTime returns nonzero, and main turns that into exit status 1. The
  // seconds since 1970 pass through uint32_t on the way.
  void SetTime(const std::string& rel, const TLocalTime& t) const {
    if (SetFileLastWriteTime(Path(rel), UnixTimeToFileTime(static_cast<uint32_t>(UnixTime(t))), false) != 0)
      throw std::runtime_error("cannot set the time of " + Path(rel));
  }

private:
  std::string FRoot;
};

// The expected files all carry 9:30 on 5 May 2024. The same time goes into the gzip MTime, the enc
// Time and the zip DosTime fields, so a restore that keeps file times can be compared file by
// file.
void WriteDirectoryBackup(const TSample& s) {
  const TLocalTime t{2024, 5, 5, 9, 30, 0};
  const std::string notes = "Shopping list\n- bread\n- milk\n- coffee\n";
  const std::string report = Lines("Quarterly report", 400);
  const std::string budget = "item;amount\nrent;900\npower;80\nfood;350\n" + Lines("budget notes", 50);
  const std::string diary = "Dear diary,\nthe restore worked.\n";
  // 50000 bytes in all: 20000 noise bytes that do not compress, followed by 30000 copies of one
  // byte that do.
  const std::string beach = NoiseBytes(20000, 7) + std::string(30000, '\x80');
  const std::string secret = "The safe code is 1234.\n";

  s.Plain("backup/directory/notes.txt", notes, t);

  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "report.txt";
  gz.Os = 3;
  gz.SizeField = true;
  gz.MTime = static_cast<uint32_t>(UnixTime(t));
  WriteGzFile(s.Dir("backup/directory/docs/report.txt.gz"), report, gz);

  TGzFixtureOptions gze = gz;
  gze.Name = "budget.csv";
  gze.Encrypt = true;
  gze.Password = DemoPassword;
  WriteGzFile(s.Dir("backup/directory/docs/budget.csv.gze"), budget, gze);

  TEncFileOptions enc;
  enc.Extended = true;
  enc.Time = static_cast<uint32_t>(UnixTime(t));
  WriteEncFile(s.Dir("backup/directory/private/diary.txt.enc"), DemoPassword, diary, enc);

  // One-file archives of the backup program carry flag 0x80.
  TZipFixtureEntry photo;
  photo.Name = "beach.bmp";
  photo.Data = beach;
  photo.Flag = 0x80;
  photo.DosTime = DosTime(t);
  WriteZipFixture(s.Dir("backup/directory/photos/beach.bmp.zip"), {photo});
  // The archive's file time is set after writing, since writing leaves it at the current time. The
  // entry inside carries its own DosTime.
  s.SetTime("backup/directory/photos/beach.bmp.zip", t);
  // Starts from a copy of photo, so Flag 0x80 and DosTime carry over and only the name, data and
  // password change.
  TZipFixtureEntry hidden = photo;
  hidden.Name = "secret.txt";
  hidden.Data = secret;
  hidden.Password = DemoPassword;
  WriteZipFixture(s.Dir("backup/directory/photos/secret.txt.zip"), {hidden});
  s.SetTime("backup/directory/photos/secret.txt.zip", t);

  // Each file appears under its restored name, with the .gz, .gze, .enc and .zip endings dropped,
  // and all with time t.
  for (const auto& [rel, data] : std::vector<std::pair<std::string, std::string>>{
           {"notes.txt", notes}, {"docs/report.txt", report}, {"docs/budget.csv", budget},
           {"private/diary.txt", diary}, {"photos/beach.bmp", beach}, {"photos/secret.txt", secret}})
    s.Plain("expected/directory/" + rel, data, t);
}

int WriteSplitArchive(const TSample& s) {
  const TLocalTime t{2024, 5, 5, 18, 0, 0};
  // photo.raw holds 150000 noise bytes, which do not shrink under compression. That is more than
  // two 65536-byte segments take, so a third segment is needed. Only table.csv gets the password,
  // so one archive mixes encrypted and plain entries.
  std::vector<std::pair<std::string, std::string>> files = {
      {"Documents/letter.txt", Lines("Letter to the landlord", 60)},
      {"Documents/table.csv", "a;b;c\n1;2;3\n4;5;6\n"},
      {"Pictures/photo.raw", NoiseBytes(150000, 42)},
  };
  std::vector<TZipFixtureEntry> entries;
  for (const auto& [name, data] : files) {
    TZipFixtureEntry e;
    e.Name = name;
    e.Data = data;
    e.DosTime = DosTime(t);
    if (name == "Documents/table.csv") e.Password = DemoPassword;
    entries.push_back(e);
    s.Plain("expected/archive/" + name, data, t);
  }
  TZipFixtureOptions split;
  split.SegmentSize = 64 * 1024;
  return WriteZipFixture(s.Dir("backup/archive/backup.zip"), entries, split);
}

// Every file in a run folder gets that run's time. The expected tree takes, for each file, the
// newest version from the runs up to 4 May.
void WriteSchedule(const TSample& s) {
  struct TVersion {
    const char* Run;  // folder below schedule/
    TLocalTime Time;
    const char* Name;
    std::string Data;
  };
  const TLocalTime may1{2024, 5, 1, 20, 0, 0}, may3{2024, 5, 3, 20, 0, 0}, may5{2024, 5, 5, 20, 0, 0};
  const std::vector<TVersion> versions = {
      {"BD20240501", may1, "todo.txt", "todo as of 1 May\n"},
      {"BD20240501", may1, "projects/plan.txt", "plan, first draft\n"},
      {"BD20240503", may3, "todo.txt", "todo as of 3 May\n"},
      {"BD20240505", may5, "todo.txt", "todo as of 5 May\n"},
      {"BD20240505", may5, "projects/plan.txt", "plan, final\n"},
      // Not a run: left out by the directory mask BD*.
      {"misc", TLocalTime{2024, 5, 2, 12, 0, 0}, "todo.txt", "a stray copy\n"},
  };
  for (const TVersion& v : versions) {
    const std::string rel = std::string("backup/schedule/") + v.Run + "/" + v.Name;
    s.Plain(rel, v.Data, v.Time);
  }
  // The budget of 3 May is a gzip file.
  const std::string budget = Lines("budget of 3 May", 30);
  TGzFixtureOptions gz;
  gz.HasName = true;
  gz.Name = "budget.csv";
  gz.Os = 3;
  gz.MTime = static_cast<uint32_t>(UnixTime(may3));
  WriteGzFile(s.Dir("backup/schedule/BD20240503/projects/budget.csv.gz"), budget, gz);
  s.SetTime("backup/schedule/BD20240503/projects/budget.csv.gz", may3);

  // The state of 4 May.
  s.Plain("expected/schedule/todo.txt", versions[2].Data, may3);
  s.Plain("expected/schedule/projects/plan.txt", versions[1].Data, may1);
  s.Plain("expected/schedule/projects/budget.csv", budget, may3);
}

}  // namespace

int main(int argc, char** argv) {
  // Any argument starting with '-' is refused, so -h prints the usage instead of becoming a
  // folder. The exit status is 2 for wrong use, 1 for an exception below, and 0 otherwise.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "Usage: make-sample-backup OUTDIR\n"
                         "Writes a sample backup and what its restores must give into OUTDIR.\n");
    return 2;
  }
  try {
    const std::string out = ExpandPath(CurrentDir(), argv[1]);
    if (!ForceDirectories(out)) throw std::runtime_error("cannot create " + out);
    TSample s(out);
    WriteFileBytes(s.Path("demo-password.txt"), std::string(DemoPassword) + "\n");
    WriteDirectoryBackup(s);
    const int segments = WriteSplitArchive(s);
    WriteSchedule(s);
    std::printf("Sample backup written to %s:\n"
                "  backup/directory          plain, .gz, .gze, .enc and one-file .zip files\n"
                "  backup/archive/backup.zip zip archive in %d segments\n"
                "  backup/schedule           three dated runs (1, 3 and 5 May 2024)\n"
                "  demo-password.txt         the password of the encrypted files\n",
                out.c_str(), segments);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample-backup: %s\n", e.what());
    return 1;
  }
  return 0;
}
