// Small zip entries on pool threads: read in order on the driver, written
// on the pool, reported in order on the driver.
#include "common/fs/PathUtils.h"
#include "restore/copy/CopyThread.h"
#include "restore/engine/RestoreRun.h"
#include "restore/engine/ZipEntryJobs.h"
#include "restore/zip/ZipEntryJob.h"
#include "restore/zip/ZipRead.h"

#include <algorithm>
#include <unistd.h>

namespace {
// How a pooled entry ended on its thread.
struct TJobOutcome {
  uint32_t Code = 0;
  std::string SysMsg;
  // Not extracted there: it failed to decrypt, or an encrypted entry
  // before it did. Its report extracts it on the driver (where the
  // password question comes), unless the run ended before it.
  bool Deferred = false;
  // Started after Stop: nothing done, nothing reported.
  bool Dropped = false;
};

// Entries the driver runs ahead of the reports: enough to keep the pool
// busy, few enough that a Stop finds little prepared (folders made, the
// read-only bit of an old file cleared) for entries it then drops.
constexpr size_t ZipJobsAhead = 8;

// Key objects of pooled entries only decrypt small data in place: they
// need no block buffer of their own.
constexpr uint32_t JobKeyBufferSize = 4096;
}  // namespace

std::unique_ptr<TZipEntryJobs> TRestoreRun::StartZipJobs() {
  auto jobs = std::make_unique<TZipEntryJobs>();
  // A test or verifying run reads its entries back through the reader:
  // one after the other as before.
  if (!PoolOn() || FOpt.Check != ckNone) return jobs;
  // A Stop drops the entries not started, and with them every later one,
  // so no entry waits at the gate of one that never runs.
  StartPool(ZipJobsAhead);
  jobs->Pooled = true;
  return jobs;
}

void TRestoreRun::ZipInOrder(TZipEntryJobs& jobs, std::function<bool()> report) {
  // A report run meanwhile (ZipBeforeFolder) may have ended the loop.
  if (jobs.Ended) return;
  PoolReport([&jobs, report = std::move(report)] {
    if (!jobs.Ended && !report()) jobs.Ended = true;
  });
}

void TRestoreRun::ZipBeforeFolder(TZipEntryJobs& jobs, const std::string& dest) {
  if (FPoolDests.empty()) return;
  // A pending file where a folder of dest goes: the order of the entries
  // decides which of the two fails.
  for (std::string dir = ExtractFileDir(dest); dir.size() > FTarget.size(); dir = ExtractFileDir(dir)) {
    if (PoolPending(dir)) {
      FinishZipPool(jobs);
      return;
    }
    if (ExtractFileDir(dir) == dir) return;
  }
}

void TRestoreRun::ZipExtractInOrder(TZipEntryJobs& jobs, TZipRead& reader, int index, const std::string& dest,
                                    bool allowSkip, std::function<void()> begin,
                                    std::function<bool(const TEntryResult&, const std::string&)> done) {
  if (jobs.Ended) return;
  const TPkHeader* h = reader.Header(index);
  const bool encrypted = reader.IsEncrypted(index);
  // What can go to the pool: one block (pause and Stop act between
  // blocks), and nothing to ask (the password is known).
  if (jobs.Pooled && h && (!encrypted || FPasswords.Known())) {
    auto job = std::make_shared<TZipEntryJob>();
    if (encrypted) job->Key = std::make_unique<TEncryption>(FPasswords.Password().Bytes(), h->EncMode, JobKeyBufferSize);
    if (reader.ReadEntryJob(index, DefaultRestoreBufSize, *job)) {
      auto outcome = std::make_shared<TJobOutcome>();
      std::shared_ptr<TZipJobGate> before = jobs.LastEncrypted, gate;
      if (encrypted) jobs.LastEncrypted = gate = std::make_shared<TZipJobGate>();
      FPoolDests.insert(dest);
      const bool resetArchive = FOpt.ArchiveBit;
      auto work = [this, &reader, job, outcome, before, gate, dest, resetArchive, encrypted] {
        bool held = false;
        const auto passed = [&] {
          if (before && !before->WaitPassed()) held = true;
          return !held;
        };
        try {
          if (!Restoring()) {
            outcome->Dropped = true;
          } else {
            try {
              reader.ExtractEntryJob(*job, dest, resetArchive, passed);
            } catch (const EZipError& e) {
              outcome->Code = e.ZipError ? e.ZipError : (ceExtract | ceOpZip);
              outcome->SysMsg = e.SysErrorMsg;
            } catch (const Exception& e) {
              outcome->Code = ceExtract | ceOpZip;
              outcome->SysMsg = e.what();
            }
            // A failed entry waits too: after a refused question it is
            // not reported at all.
            if (!held) passed();
            outcome->Deferred = held || (encrypted && IsDecryptionFailure(outcome->Code));
          }
        } catch (...) {
          if (gate) gate->Open(false);
          throw;
        }
        if (gate) gate->Open(!outcome->Dropped && !outcome->Deferred);
      };
      auto report = [this, &jobs, &reader, index, dest, allowSkip, outcome, gate, begin = std::move(begin),
                     done = std::move(done)] {
        FPoolDests.erase(dest);
        if (gate && jobs.LastEncrypted == gate) jobs.LastEncrypted.reset();
        if (outcome->Dropped || (outcome->Deferred && (jobs.Ended || !Restoring()))) {
          // As if the loop had ended before it.
          jobs.Dropped.push_back(dest);
          return;
        }
        begin();
        TEntryResult r;
        std::string sysMsg;
        if (outcome->Deferred) {
          r = ExtractEntry(reader, index, dest, allowSkip, &sysMsg);
        } else {
          r.Code = outcome->Code;
          r.Dest = dest;
          sysMsg = outcome->SysMsg;
        }
        if (!done(r, sysMsg)) jobs.Ended = true;
      };
      FPool->Add(std::move(work), std::move(report));
      return;
    }
  }
  // On the driver, after the entries before it: it may ask.
  if (jobs.Pooled) FinishZipPool(jobs);
  if (jobs.Ended) return;
  begin();
  std::string sysMsg;
  const TEntryResult r = ExtractEntry(reader, index, dest, allowSkip, &sysMsg);
  if (!done(r, sysMsg)) jobs.Ended = true;
}

void TRestoreRun::FinishZipPool(TZipEntryJobs& jobs) {
  for (std::string& dest : PoolFinish()) jobs.Dropped.push_back(std::move(dest));
}

bool TRestoreRun::ZipJobsGoOn(const TZipEntryJobs& jobs) const { return !jobs.Ended; }

void TRestoreRun::FinishZipJobs(TZipEntryJobs& jobs) {
  if (!jobs.Pooled) return;
  FinishZipPool(jobs);
  // Entries the run ended before: the folders made for them alone go
  // again, deepest first; a folder with anything in it stays.
  std::vector<std::string> dirs;
  for (const std::string& dest : jobs.Dropped)
    for (std::string dir = ExtractFileDir(dest); FMadeDirs.count(dir); dir = ExtractFileDir(dir)) dirs.push_back(dir);
  std::sort(dirs.begin(), dirs.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  for (const std::string& dir : dirs)
    if (::rmdir(dir.c_str()) == 0) FMadeDirs.erase(dir);
  jobs.Dropped.clear();
}
