/*
 * Registers and removes the per-user association of gzip and the two arcavo archive types with
 * arcavo-avrestore.desktop. Registering writes an icon, a MIME package, the desktop file and the
 * defaults in mimeapps.list, then runs update-mime-database. Removing takes these back and deletes
 * folders and generated MIME files left empty. Errors collect in one string that keeps the first
 * message, and the report gets it together with whether the MIME database update succeeded.
 */
#include "platform/FileAssociations.h"

#include "PackagingFiles.h"
#include "common/base/AtomicFile.h"
#include "common/base/CommandRunner.h"
#include "common/base/StrUtils.h"
#include "platform/DesktopEntry.h"
#include "platform/MimeAppsList.h"
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Used both as the file name under applications/ and as the id written into mimeapps.list, so the
// two match.
constexpr std::string_view DesktopId = "arcavo-avrestore.desktop";
const std::vector<std::string> AssociatedTypes = {"application/gzip", "application/x-arcavo-gze",
                                                  "application/x-arcavo-enc"};
// One minute for update-mime-database.
constexpr int ToolTimeoutMs = 60000;

// What update-mime-database makes from the packages; with no package left
// all of it describes nothing.
constexpr const char* GeneratedMimeFiles[] = {"XMLnamespaces", "aliases", "generic-icons", "globs", "globs2", "icons",
                                              "magic", "mime.cache", "subclasses", "treemagic", "types", "version"};
// Type files that the database rebuild writes for the types of our package.
constexpr const char* GeneratedTypeFiles[] = {"application/x-arcavo-gze.xml", "application/x-arcavo-enc.xml"};

struct TPaths {
  std::string Data;          // $XDG_DATA_HOME
  std::string DesktopFile;
  std::string MimeDir;
  std::string MimePackage;
  std::string Icon;
  std::string MimeAppsList;  // $XDG_CONFIG_HOME/mimeapps.list
};

// Fails when either base folder is unknown; every other path is built under them.
bool AssociationPaths(TPaths& p, std::string& error) {
  p.Data = SpecialFolder(TSpecialFolder::LocalAppData);
  const std::string config = SpecialFolder(TSpecialFolder::AppData);
  if (p.Data.empty() || config.empty()) {
    error = "The user's data and configuration folders are unknown (HOME is not set).";
    return false;
  }
  p.DesktopFile = p.Data + "/applications/" + std::string(DesktopId);
  p.MimeDir = p.Data + "/mime";
  p.MimePackage = p.MimeDir + "/packages/arcavo-avrestore.xml";
  p.Icon = p.Data + "/icons/hicolor/scalable/apps/arcavo-avrestore.svg";
  p.MimeAppsList = config + "/mimeapps.list";
  return true;
}

std::string SystemError(const std::string& path, int code) { return path + ": " + std::strerror(code); }

// Only the first error is kept, so later failing steps do not hide the cause.
void NoteError(std::string& error, const std::string& text) {
  if (error.empty()) error = text;
}

bool WriteFile(const std::string& path, const std::string& content, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    NoteError(error, SystemError(fs::path(path).parent_path().string(), ec.value()));
    return false;
  }
  // A non-zero result of AtomicWriteFile is an errno value, reported with the path.
  if (const int rc = AtomicWriteFile(path, content)) {
    NoteError(error, SystemError(path, rc));
    return false;
  }
  return true;
}

// Content of path; false with the error when it exists but cannot be read.
bool ReadExisting(const std::string& path, std::string& content, std::string& error) {
  content.clear();
  std::error_code ec;
  // A missing file reads as empty text with success, so mimeapps.list is created on first
  // registration.
  if (!fs::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // errno may be unset after a stream failure; EIO is reported then.
    NoteError(error, SystemError(path, errno ? errno : EIO));
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  content = s.str();
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  std::error_code ec;
  // A missing file is no error: fs::remove returns false without setting ec.
  fs::remove(path, ec);
  if (ec) NoteError(error, SystemError(path, ec.value()));
  return !ec;
}

// Removes the folders from dir up to (not including) stop while they are empty.
void RemoveEmptyFolders(fs::path dir, const fs::path& stop) {
  std::error_code ec;
  // Stops at stop, at a root, at anything that is not an empty directory, and when removal fails;
  // for Data/icons/hicolor/scalable/apps it climbs no higher than Data/icons.
  while (dir != stop && dir.has_relative_path() && fs::is_directory(dir, ec) && fs::is_empty(dir, ec)) {
    if (!fs::remove(dir, ec)) break;
    dir = dir.parent_path();
  }
}

// The template with each @NAME@ replaced once; replacement text is not
// scanned again, so a program path holding "@EXEC@" stays as it is.
std::string FillTemplate(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string r;
  size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    // Names are tried only at an '@'; an unknown @NAME@ is copied character by character.
    if (text[pos] == '@')
      for (const auto& [name, value] : values) {
        const std::string token = "@" + name + "@";
        if (text.compare(pos, token.size(), token) == 0) {
          r += value;
          pos += token.size();
          replaced = true;
          break;
        }
      }
    if (!replaced) r += text[pos++];
  }
  return r;
}

bool UpdateMimeDatabase(const std::string& mimeDir) {
  std::string output;
  // True when RunCommand reports success.
  return RunCommand({"update-mime-database", mimeDir}, output, ToolTimeoutMs);
}

// After our package is gone: rebuilt from the other packages, or, with no
// package left, the generated files removed so the folder is as before.
bool RefreshMimeDatabase(const TPaths& p) {
  const fs::path packages = fs::path(p.MimePackage).parent_path();
  std::error_code ec;
  // Any entry left in packages counts as another package.
  const bool othersLeft = fs::is_directory(packages, ec) && !fs::is_empty(packages, ec);
  const fs::path typeFolder = fs::path(p.MimeDir) / "application";
  if (othersLeft) {
    const bool updated = UpdateMimeDatabase(p.MimeDir);
    // The rebuild drops our type files but keeps their folder.
    RemoveEmptyFolders(typeFolder, p.MimeDir);
    return updated;
  }
  // Failures here are ignored; ec only keeps fs::remove from throwing.
  for (const char* name : GeneratedMimeFiles) fs::remove(fs::path(p.MimeDir) / name, ec);
  for (const char* name : GeneratedTypeFiles) fs::remove(fs::path(p.MimeDir) / name, ec);
  RemoveEmptyFolders(typeFolder, p.Data);
  RemoveEmptyFolders(packages, p.Data);
  // Whatever else is left there describes no package either; it is not
  // ours to remove, and the next rebuild replaces it.
  return true;
}

void SetReport(TFileAssociationReport* report, std::string error, bool mimeUpdated) {
  if (!report) return;
  report->Error = std::move(error);
  report->MimeDatabaseUpdated = mimeUpdated;
}
}  // namespace

bool RegisterFileAssociations(const std::string& ProgramPath, TFileAssociationReport* Report) {
  std::string error;
  TPaths p;
  if (ProgramPath.empty()) error = "No program path given.";
  else if (!IsValidUtf8(ProgramPath)) error = ProgramPath + ": the path is not valid UTF-8 text.";
  if (!error.empty() || !AssociationPaths(p, error)) {
    SetReport(Report, error, false);
    return false;
  }
  std::error_code ec;
  // The desktop file needs an absolute path; lexically_normal removes "." and ".." parts without
  // touching the disk.
  const std::string program = fs::absolute(ProgramPath, ec).lexically_normal().string();
  if (ec) {
    SetReport(Report, SystemError(ProgramPath, ec.value()), false);
    return false;
  }
  // TRYEXEC gets the path as a desktop-entry string, EXEC the quoted command.
  const std::string desktop = FillTemplate(AvRestoreDesktopTemplate, {{"TRYEXEC", DesktopEntryString(program)},
                                                                      {"EXEC", DesktopExecValue({program})}});
  std::string list;
  // The chain stops at the first failure, so mimeapps.list is read and rewritten only after the
  // icon, package and desktop file are in place.
  const bool written = WriteFile(p.Icon, AvRestoreIcon, error) &&
                       WriteFile(p.MimePackage, AvRestoreMimePackage, error) &&
                       WriteFile(p.DesktopFile, desktop, error) && ReadExisting(p.MimeAppsList, list, error) &&
                       WriteFile(p.MimeAppsList, AddDefaultApplication(list, AssociatedTypes, DesktopId), error);
  // The database is refreshed only when all files were written; its failure shows in the report
  // but does not fail registration.
  const bool mimeUpdated = written && UpdateMimeDatabase(p.MimeDir);
  SetReport(Report, error, mimeUpdated);
  return written;
}

bool RemoveFileAssociations(TFileAssociationReport* Report) {
  std::string error;
  TPaths p;
  if (!AssociationPaths(p, error)) {
    SetReport(Report, error, false);
    return false;
  }
  std::string list;
  // There is nothing to edit when the list is missing, empty or unreadable; an unreadable list
  // leaves its error in error.
  if (ReadExisting(p.MimeAppsList, list, error) && !list.empty()) {
    const std::string rest = RemoveDefaultApplication(list, AssociatedTypes, DesktopId);
    // RemoveDefaultApplication returns the input unchanged when our id was not listed, so the file
    // is not rewritten then.
    if (rest != list) {
      // A list that held nothing but our defaults goes with them.
      if (rest.empty()) RemoveFile(p.MimeAppsList, error);
      else WriteFile(p.MimeAppsList, rest, error);
    }
  }
  // The remaining steps all run even after a failure, each adding at most a first error.
  RemoveFile(p.DesktopFile, error);
  RemoveEmptyFolders(fs::path(p.DesktopFile).parent_path(), p.Data);
  std::error_code ec;
  // Checked before removal, since the database needs refreshing only when a package was actually
  // deleted.
  const bool hadPackage = fs::exists(p.MimePackage, ec);
  // Stays true when nothing had to be rebuilt.
  bool mimeUpdated = true;
  if (RemoveFile(p.MimePackage, error) && hadPackage) mimeUpdated = RefreshMimeDatabase(p);
  // Removes the mime folder itself once the refresh has left it empty.
  RemoveEmptyFolders(p.MimeDir, p.Data);
  RemoveFile(p.Icon, error);
  RemoveEmptyFolders(fs::path(p.Icon).parent_path(), p.Data);
  SetReport(Report, error, mimeUpdated);
  // Success only when no step recorded an error.
  return error.empty();
}

bool FileAssociationsRegistered() {
  TPaths p;
  std::string error;
  std::error_code ec;
  // Only the desktop file is checked; the other files and the mimeapps.list defaults are not.
  return AssociationPaths(p, error) && fs::exists(p.DesktopFile, ec);
}
