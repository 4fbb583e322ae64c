// Command-line front end of the restore engine, for scripts and machines
// without a display.
#include "common/CommandLine.h"
#include "common/base/Exceptions.h"
#include "common/fs/FileUtils.h"
#include "common/Startup.h"
#include "common/TextFilter.h"
#include "common/base/Translate.h"
#include "common/VersionInfo.h"
#include "platform/SpecialFolders.h"
#include "restore/zip/AvFileList.h"
#include "restore/app/CliArguments.h"
#include "restore/RestoreFilter.h"
#include "restore/scan/DirectoryScan.h"
#include "restore/scan/PreviewList.h"
#include "restore/engine/RestoreEngine.h"
#include "restore/app/RestoreSettings.h"
#include "restore/scan/ScheduleScan.h"
#include "restore/app/TerminalQuery.h"
#include "restore/zip/ZipLoad.h"

#include <atomic>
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

// The list of what a restore would take, restoring nothing.
int Preview(const TRestoreOptions& o, TTerminalQuery& query) {
  TTextFilter filter(true, true);
  if (!MakeRestoreFilter(o, filter, query)) return exUsage;
  if (!DirectoryExists(o.Source)) {
    query.Error("Directory \"" + o.Source + "\" not found!");
    return exUsage;
  }
  TScanCallbacks callbacks;
  callbacks.Stopped = [&query] { return query.StatusStopped(); };
  if (o.Mode == rmSchedule) {
    TScheduleList list;
    if (!ScheduleScan(o, filter, callbacks, list)) return exStopped;
    query.ShowPreview(SchedulePreview(o, list));
    return exOk;
  }
  if (o.Mode != rmWholeDirectory) {
    query.Error(Tr("--preview needs a whole-directory or schedule restore"));
    return exUsage;
  }
  std::vector<TScannedDirectory> dirs;
  if (!ScanDirectory(o, filter, callbacks, dirs)) return exStopped;
  query.ShowPreview(DirectoryPreview(o, dirs));
  return exOk;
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
  qo.Quiet = a.Quiet;
  if (!a.PasswordFile.empty()) {
    std::string error;
    if (!ReadPasswordFile(a.PasswordFile, qo.FilePassword, error)) {
      std::fprintf(stderr, "avrestore-cli: %s\n", error.c_str());
      return exUsage;
    }
    qo.HasFilePassword = true;
  }
  TTerminalQuery query(std::move(qo));
  InterruptedQuery.store(&query);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  TRestoreOptions options = a.Options;
  if (options.Preview) return Preview(options, query);

  // The log goes where AvRestore keeps it; --log writes it there as well.
  const std::string extraLog = options.LogName;
  options.LogName.clear();
  InitRestoreSettingsFile();

  TRestoreEngine engine(query);
  // Ctrl-C at a question stops the run before it goes on to the next file.
  query.SetOnStop([&engine] { engine.Stop(); });
  TFileTransferList zipList;
  if (options.Mode == rmZipSingle || options.Mode == rmZipPerDirectory) {
    TZipLoadSettings zs;
    zs.Archive = options.ZipArchive;
    zs.PerDirectory = options.Mode == rmZipPerDirectory;
    zs.BufferSize = options.BufferSize;
    TSecretBytes password;
    TScanCallbacks callbacks;
    callbacks.Stopped = [&query] { return Interrupted.load() || query.StatusStopped(); };
    const TZipLoadResult loaded = LoadZipArchives(
        zs, password, [&query](const TPasswordRequest& r) { return query.Password(r); }, callbacks, zipList);
    if (loaded.Status != zlLoaded) {
      if (!loaded.Message.empty()) query.Error(loaded.Message);
      return loaded.Status == zlStopped ? exStopped : exUsage;
    }
    for (const std::string& e : loaded.Errors) query.Error(e);
    engine.SetZipFileList(&zipList);
    engine.ZipArchivesLoaded(password, loaded.KeyMode);
  }

  engine.Start(options);
  // Ends as soon as the run does; looks at the signal flag meanwhile.
  while (!engine.WaitIdle(50)) {
    if (Interrupted.load()) {
      query.RequestStop();
      engine.Stop();
    }
  }
  const TRestoreResult result = engine.Wait();
  bool logFailed = !result.LogSaved;
  if (!extraLog.empty()) {
    try {
      engine.Log().Save(extraLog);
    } catch (const Exception& e) {
      query.Error(e.what());
      logFailed = true;
    }
  }
  if (result.Stopped || Interrupted.load()) return exStopped;
  if (!result.Started) return exUsage;
  if (result.Errors > 0 || result.ShownErrors > 0 || logFailed) return exSomeFailed;
  return exOk;
}
