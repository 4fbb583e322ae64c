// Command-line front end of the restore engine, for scripts and machines
// without a display.
#include "common/CommandLine.h"
#include "common/base/Exceptions.h"
#include "common/Startup.h"
#include "common/base/Translate.h"
#include "common/VersionInfo.h"
#include "platform/SpecialFolders.h"
#include "restore/zip/AvFileList.h"
#include "restore/app/CliArguments.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/app/RestoreSettings.h"
#include "restore/RestoreTexts.h"
#include "restore/app/JsonQuery.h"
#include "restore/app/ListingText.h"
#include "restore/engine/BackupListing.h"
#include "restore/app/TerminalQuery.h"
#include "restore/zip/ZipLoad.h"

#include <atomic>
#include <memory>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> Interrupted{false};
// Stopped from the handler too, so that a question open on this thread
// (loading archives) ends as well.
std::atomic<TTerminalQuery*> InterruptedQuery{nullptr};
extern "C" void OnSignal(int) {
  Interrupted.store(true);
  if (TTerminalQuery* query = InterruptedQuery.load()) query->RequestStop();
}

int PrintVersion() {
  TFileVersionInfo info;
  if (!GetFileVersion(ExecutablePath(), info) || info.Version.empty()) info.Version = "0.0.0.0";
  std::printf("avrestore-cli %s\n", info.Version.c_str());
  return 0;
}

std::string CurrentDirectory() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

const char* ModeName(const TCliArguments& a) {
  const TRestoreOptions& options = a.Options;
  if (a.List) return "list";
  if (!a.Versions.empty()) return "versions";
  if (options.Preview) return "preview";
  return options.Check == ckTest ? "test" : options.Check == ckVerify ? "verify" : "restore";
}

// Ends as soon as the engine's job does; looks at the signal flag meanwhile.
TRestoreResult WaitForJob(TRestoreEngine& engine, TTerminalQuery& query) {
  while (!engine.WaitIdle(50)) {
    if (Interrupted.load()) {
      query.RequestStop();
      engine.Stop();
    }
  }
  return engine.Wait();
}

// --list: the files with their totals, on standard output or as JSON.
// Lines go out as they come (a listing of a large archive is not held in
// memory); the header comes with the first of them.
TRestoreResult ListSource(const TRestoreOptions& options, TRestoreQuery& query, TJsonQuery* json) {
  TRestoreResult r;
  uint64_t bytes = 0;
  bool headed = false;
  const auto head = [&] {
    if (!headed && !json) std::fputs(ListingHeader().c_str(), stdout);
    headed = true;
  };
  r.Started = ListBackup(options, query, [] { return Interrupted.load(); }, [&](const TListedFile& f) {
    ++r.Restored;
    bytes += static_cast<uint64_t>(f.Size);
    head();
    if (json)
      json->Entry(f);
    else
      std::fputs(ListingLine(f).c_str(), stdout);
  });
  r.Total = r.Restored;
  const std::string totals = ListingTotals(r.Restored, bytes);
  if (json) {
    json->SetMessage(FileCountText(r.Restored));
  } else if (r.Started) {
    head();
    std::fputs(totals.c_str(), stdout);
  }
  return r;
}

// --versions NAME: newest first, each with the line that restores it.
TRestoreResult ListVersions(const TRestoreOptions& options, const std::string& name, TRestoreQuery& query,
                            TJsonQuery* json) {
  TRestoreResult r;
  std::vector<TFileVersion> versions;
  r.Started = FileVersions(options, name, query, versions);
  r.Restored = r.Total = versions.size();
  const std::string count = FileCountText(versions.size());
  if (json) {
    for (const TFileVersion& v : versions) json->Version(v);
    json->SetMessage(count);
  } else if (r.Started) {
    std::string text = VersionHeader();
    for (const TFileVersion& v : versions) text += VersionLines(v);
    std::fputs((text + count + "\n").c_str(), stdout);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  StartProgram(argc, argv, {"AvRestore", "Units", "dialogs"});
  LoadProgramVersion("avrestore-cli");
  std::vector<std::string> args(argv + 1, argv + argc);
  const TCliParseResult parsed = ParseCliArguments(args, CurrentDirectory());
  if (!parsed.Ok) {
    std::fprintf(stderr, "%s\n", CliErrorText(parsed.Error).c_str());
    return exUsage;
  }
  const TCliArguments& a = parsed.Args;
  if (a.Help) {
    std::fputs(CliUsageText().c_str(), stdout);
    return exOk;
  }
  if (a.Version) return PrintVersion();

  TTerminalQueryOptions qo;
  qo.Yes = a.Yes;
  // With --json standard output carries the JSON lines alone.
  qo.Quiet = a.Quiet || a.Json;
  qo.ListFailures = a.Options.Check == ckTest && !a.Json;
  if (a.Json) qo.OutFd = 2;
  if (!a.PasswordFile.empty()) {
    std::string error;
    if (!ReadPasswordFile(a.PasswordFile, qo.FilePassword, error)) {
      std::fprintf(stderr, "avrestore-cli: %s\n", error.c_str());
      return exUsage;
    }
    qo.HasFilePassword = true;
  }
  TTerminalQuery terminal(std::move(qo));
  InterruptedQuery.store(&terminal);
  std::unique_ptr<TJsonQuery> json;
  if (a.Json) json = std::make_unique<TJsonQuery>(terminal);
  TRestoreQuery& query = json ? static_cast<TRestoreQuery&>(*json) : terminal;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  TRestoreOptions options = a.Options;
  // The last line of --json: the counts and the exit status.
  const auto finish = [&](int status, const TRestoreResult& result) {
    if (json) {
      TJsonSummary summary;
      summary.Mode = ModeName(a);
      summary.Untested = result.Untested;
      summary.Failed = result.Errors + result.ShownErrors - result.Untested;
      summary.Ok = result.Restored;
      summary.Total = result.Total;
      summary.Stopped = status == exStopped;
      summary.ExitStatus = status;
      json->Summary(summary);
    }
    return status;
  };
  if (a.List || !a.Versions.empty()) {
    const TRestoreResult listed = a.List ? ListSource(options, query, json.get())
                                         : ListVersions(options, a.Versions, query, json.get());
    if (Interrupted.load()) return finish(exStopped, listed);
    return finish(listed.Started ? exOk : exUsage, listed);
  }
  if (options.Preview) {
    // The window's preview: the same job and the same lines.
    TRestoreEngine engine(query);
    terminal.SetOnStop([&engine] { engine.Stop(); });
    engine.StartPreview(options);
    const TRestoreResult result = WaitForJob(engine, terminal);
    if (result.Stopped || Interrupted.load()) return finish(exStopped, result);
    return finish(result.Started ? exOk : exUsage, result);
  }

  // The log goes where AvRestore keeps it; --log writes it there as well.
  const std::string extraLog = options.LogName;
  options.LogName.clear();
  // A test writes nothing, not even the settings folder.
  if (options.Check != ckTest) InitRestoreSettingsFile();

  TRestoreEngine engine(query);
  // Ctrl-C at a question stops the run before it goes on to the next file.
  terminal.SetOnStop([&engine] { engine.Stop(); });
  TFileTransferList zipList;
  if (options.Mode == rmZipSingle || options.Mode == rmZipPerDirectory) {
    TZipLoadSettings zs;
    zs.Archive = options.ZipArchive;
    zs.PerDirectory = options.Mode == rmZipPerDirectory;
    zs.BufferSize = options.BufferSize;
    // The window's load: the same engine job.
    TZipLoadResult loaded;
    engine.StartZipLoad(zs, zipList, [&loaded](const TZipLoadResult& r) { loaded = r; });
    WaitForJob(engine, terminal);
    if (loaded.Status != zlLoaded) {
      if (!loaded.Message.empty()) query.Error(loaded.Message);
      return finish(loaded.Status == zlStopped ? exStopped : exUsage, {});
    }
    for (const std::string& e : loaded.Errors) query.Error(e);
    engine.SetZipFileList(&zipList);
  }

  engine.Start(options);
  const TRestoreResult result = WaitForJob(engine, terminal);
  bool logFailed = !result.LogSaved;
  if (!extraLog.empty() && options.Check != ckTest) {
    try {
      engine.Log().Save(extraLog);
    } catch (const Exception& e) {
      query.Error(e.what());
      logFailed = true;
    }
  }
  if (result.Stopped || Interrupted.load()) return finish(exStopped, result);
  if (!result.Started) return finish(exUsage, result);
  if (result.Errors > 0 || result.ShownErrors > 0 || logFailed) return finish(exSomeFailed, result);
  return finish(exOk, result);
}
