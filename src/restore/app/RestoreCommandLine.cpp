/*
 * Turns the AvRestore program arguments into a TRestoreStartState for the window, and picks the
 * mode the window shows. Switches and file names are gathered in one pass, and the file names are
 * evaluated only after it, so a path switch written after a file name still resolves that name.
 */
#include "restore/app/RestoreCommandLine.h"

#include "restore/zip/ZipSource.h"
#include "common/CommandLine.h"
#include "common/fs/FileUtils.h"
#include "common/fs/PathUtils.h"
#include "common/base/StrUtils.h"

namespace {
// "-x" is a switch; "/x" too, unless it is an absolute path: a "/" before
// the value's ":" makes it a file name ("/p:/home/x" is a switch,
// "/home/x.gz" a file).
bool IsRestoreSwitch(const std::string& arg) {
  if (!IsSwitch(arg)) return false;
  if (arg[0] == '-') return true;
  // The name runs from after the leading character up to the first ":". For example, "/path:/a"
  // has its ":" at 5 and gives "path".
  const std::string name = arg.substr(1, arg.find(':') == std::string::npos ? std::string::npos : arg.find(':') - 1);
  return name.find('/') == std::string::npos;
}
}  // namespace

TRestoreStartState EvaluateRestoreCommandLine(const std::vector<std::string>& args, int storedMode) {
  TRestoreStartState st;
  st.Mode = storedMode;
  st.HasArguments = !args.empty();
  // Any argument counts here, so even a lone empty argument starts in selected files.
  if (st.HasArguments) st.Mode = rmSelectedFiles;
  bool modeSwitch = false;
  std::vector<std::string> files;
  for (const auto& arg : args) {
    if (arg.empty()) continue;
    if (IsRestoreSwitch(arg)) {
      std::string s = arg.substr(1);
      if (OptionMatches(s, "dir")) {
        st.Mode = rmWholeDirectory;
        modeSwitch = true;
      } else if (OptionMatches(s, "sched")) {
        st.Mode = rmSchedule;
        modeSwitch = true;
      } else if (OptionMatches(s, "zip")) {
        st.ZipPage = true;
      } else if (ReadOptionValue(s, "path")) {
        st.PathValue = s;
      } else if (OptionMatches(s, "dark")) {
        st.Dark = true;
      }
      // Unknown switches are skipped without an error.
      continue;
    }
    // The first name is kept as given, later ones only by their file name.
    files.push_back(files.empty() ? arg : ExtractFileName(arg));
  }

  if (!files.empty()) {
    std::string first = files.front();
    // Only the first name can be relative to the path value. Later names keep just their file
    // name, so their folders play no part.
    if (!st.PathValue.empty() && !IsAbsolutePath(first)) first = ExpandPath(st.PathValue, first);
    if (SameText(ExtractFileExt(first), ".zip")) {
      st.ZipPage = true;
      st.ZipSingle = true;
      st.ZipArchive = first;
    } else {
      st.Source = ExtractFileDir(first);
      // A dir or sched switch keeps its mode, and nothing is preselected.
      if (!modeSwitch && st.Mode == rmSelectedFiles)
        for (const auto& f : files) st.Preselect.push_back(ExtractFileName(f));
    }
  } else if (!st.PathValue.empty() && DirectoryExists(st.PathValue)) {
    if (st.ZipPage) {
      st.ZipSingle = true;
      st.ZipArchive = JoinPath(st.PathValue, "*.zip");
    } else {
      st.Source = st.PathValue;
    }
  }
  return st;
}

int ShownRestoreMode(int mode, const std::string& source) {
  // For example, mode 2 with a zip source shows 1, and mode 5 shows 0.
  if (mode == rmSchedule) return IsZipSource(source) ? rmWholeDirectory : rmSchedule;
  return mode == rmWholeDirectory ? rmWholeDirectory : rmSelectedFiles;
}
