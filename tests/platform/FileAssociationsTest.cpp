/*
 * Drives RegisterFileAssociations and RemoveFileAssociations against a throwaway home whose XDG
 * data and config folders lie in the test sandbox. It then inspects the desktop entry, icon, MIME
 * package and mimeapps.list these calls write. Where the freedesktop tools are installed, the
 * results are also checked from outside: desktop-file-validate on the entry, xdg-mime for defaults
 * and file types, and gio launching the entry against a shell script that records its arguments.
 * Snapshots of whole folder trees, taken before and after, show that removal restores them byte
 * for byte. A missing tool turns the rest of a test into a skip, not a failure.
 */
#include "platform/FileAssociations.h"

#include "common/base/CommandRunner.h"
#include "platform/MimeAppsList.h"
#include "platform/SpecialFolders.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// The three types every registration must claim; the default checks loop over them in this order.
const char* const OurTypes[] = {"application/gzip", "application/x-arcavo-gze", "application/x-arcavo-enc"};

// Reads the whole file as binary; a file that cannot be opened yields an empty string, because
// inserting from the unopened buffer adds nothing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates missing parent folders first so fixtures can be written deep inside an empty home; the
// temporary ofstream is flushed and closed at the end of the statement.
void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Looks for an executable with this name in each PATH entry, skipping empty entries, so an unset
// or empty PATH makes every tool count as absent.
bool HaveTool(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::stringstream s(path);
  std::string dir;
  while (std::getline(s, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a tool with a 30-second limit and trims trailing newlines and blanks so its answer compares
// against a bare string; the result of RunCommand is ignored, so a failing tool just yields its
// trimmed output.
std::string RunOutput(const std::vector<std::string>& argv) {
  std::string out;
  RunCommand(argv, out, 30000);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Every file and folder below root with its content ("/" for a folder).
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> t;
  // Keys are paths relative to root and the map keeps them sorted, so two snapshots of the same
  // content compare equal whatever order the directory is walked in.
  for (const auto& e : fs::recursive_directory_iterator(root))
    t[fs::relative(e.path(), root).string()] = e.is_directory() ? "/" : ReadAll(e.path());
  return t;
}

// A stand-in for the program: writes its arguments, one a line, to
// <its folder>/../args.txt.
void WriteFakeProgram(const fs::path& program) {
  // For Programs()/bin/AvRestore the record goes to Programs()/args.txt, two levels above the
  // script.
  const std::string args = (program.parent_path().parent_path() / "args.txt").string();
  // The script writes args.txt.tmp and then renames it, so a reader polling for args.txt never
  // sees a half-written file; $0 comes first, so the record shows the exact path the launcher ran.
  WriteAll(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + args + ".tmp' && mv '" + args + ".tmp' '" + args +
                        "'\n");
  // The script needs the execute bit to be started at all; only its owner gets read and write
  // rights.
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

// Each test gets its own home with XDG folders inside the test sandbox and
// no desktop session, so xdg-mime takes its generic, file-based way.
class FileAssociations : public ::testing::Test {
protected:
  // Clears every variable that could reveal a desktop session or system data folders, then points
  // HOME and the XDG data and config homes into FHome; the ScopedEnv objects in FEnv restore all
  // of them when the fixture is destroyed.
  void SetUp() override {
    for (const char* v : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                          "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                          "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_DIRS"})
      FEnv.push_back(std::make_unique<ScopedEnv>(v, nullptr));
    FEnv.push_back(std::make_unique<ScopedEnv>("HOME", FHome.Path()));
    FEnv.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", FHome / "data"));
    FEnv.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", FHome / "config"));
    fs::create_directories(FHome / "data");
    fs::create_directories(FHome / "config");
    // Never the real home folder.
    const std::string sandbox = TestSandbox() + "/";
    // rfind(prefix, 0) == 0 is a starts-with test: both special folders must resolve inside the
    // sandbox, or the fatal failure in SetUp stops the test before anything is written.
    ASSERT_EQ(SpecialFolder(TSpecialFolder::LocalAppData).rfind(sandbox, 0), 0u);
    ASSERT_EQ(SpecialFolder(TSpecialFolder::AppData).rfind(sandbox, 0), 0u);
  }

  fs::path Data() const { return fs::path(FHome.Path()) / "data"; }
  fs::path Config() const { return fs::path(FHome.Path()) / "config"; }
  // The places the code under test is expected to write, derived from FHome just as SetUp's XDG
  // variables are.
  fs::path DesktopFile() const { return Data() / "applications/arcavo-avrestore.desktop"; }
  fs::path MimeApps() const { return Config() / "mimeapps.list"; }
  fs::path Programs() const { return FPrograms.Path(); }

  // Members are destroyed in reverse order of declaration, so FEnv restores the environment before
  // the temporary folders are removed.
  ScopedTempDir FHome;
  ScopedTempDir FPrograms;
  std::vector<std::unique_ptr<ScopedEnv>> FEnv;
};
}  // namespace

TEST_F(FileAssociations, RegisterWritesEntryPackageAndDefaults) {
  const fs::path program = Programs() / "bin/AvRestore";
  WriteFakeProgram(program);
  EXPECT_FALSE(FileAssociationsRegistered());
  TFileAssociationReport report;
  ASSERT_TRUE(RegisterFileAssociations(program.string(), &report)) << report.Error;
  EXPECT_EQ(report.Error, "");
  EXPECT_TRUE(FileAssociationsRegistered());

  const std::string desktop = ReadAll(DesktopFile());
  // This program path has no special characters, so it must appear in Exec as written, followed by
  // %f for a single file.
  EXPECT_NE(desktop.find("\nExec=" + program.string() + " %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nTryExec=" + program.string() + "\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/gzip;application/x-arcavo-gze;application/x-arcavo-enc;\n"),
            std::string::npos);
  EXPECT_NE(desktop.find("\nIcon=arcavo-avrestore\n"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(Data() / "icons/hicolor/scalable/apps/arcavo-avrestore.svg"));
  const std::string package = ReadAll(Data() / "mime/packages/arcavo-avrestore.xml");
  EXPECT_NE(package.find("<mime-type type=\"application/x-arcavo-gze\">"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.enc\"/>"), std::string::npos);
  const std::string list = ReadAll(MimeApps());
  for (const char* type : OurTypes)
    EXPECT_EQ(DefaultApplications(list, type), std::vector<std::string>{"arcavo-avrestore.desktop"}) << type;

  // Validation runs only where the tool exists; its output is shown if the entry is rejected.
  if (HaveTool("desktop-file-validate")) {
    std::string out;
    EXPECT_TRUE(RunCommand({"desktop-file-validate", DesktopFile().string()}, out, 30000)) << out;
  }
  // Each GTEST_SKIP ends the test at that point, so every later check runs only when all earlier
  // tools were found.
  if (!HaveTool("xdg-mime")) GTEST_SKIP() << "xdg-mime is not installed: the desktop's view is not checked";
  for (const char* type : OurTypes)
    EXPECT_EQ(RunOutput({"xdg-mime", "query", "default", type}), "arcavo-avrestore.desktop") << type;

  if (!HaveTool("update-mime-database")) GTEST_SKIP() << "update-mime-database is not installed: file types not built";
  // The report has to say the database was rebuilt once update-mime-database is on PATH.
  EXPECT_TRUE(report.MimeDatabaseUpdated);
  // Without a desktop, xdg-mime asks File::MimeInfo's mimetype; without that
  // it falls back to file(1), which knows nothing of the MIME database.
  if (!HaveTool("mimetype")) GTEST_SKIP() << "mimetype (libfile-mimeinfo-perl) is not installed";
  // The .gze and .gz files start with the same four bytes, so only the glob patterns from the
  // package can tell them apart; the .enc file is plain text.
  WriteAll(Programs() / "letter.txt.gze", std::string("\x1f\x8b\x08\x00", 4) + "not really");
  WriteAll(Programs() / "letter.txt.enc", "encrypted bytes");
  WriteAll(Programs() / "letter.txt.gz", std::string("\x1f\x8b\x08\x00", 4) + "gzip");
  EXPECT_EQ(RunOutput({"xdg-mime", "query", "filetype", Programs() / "letter.txt.gze"}), "application/x-arcavo-gze");
  EXPECT_EQ(RunOutput({"xdg-mime", "query", "filetype", Programs() / "letter.txt.enc"}), "application/x-arcavo-enc");
  EXPECT_EQ(RunOutput({"xdg-mime", "query", "filetype", Programs() / "letter.txt.gz"}), "application/gzip");
}

TEST_F(FileAssociations, LauncherStartsProgramWithSpecialCharactersInItsPath) {
  // Blanks, quotes, $, backslash, backtick and shell operators in the folder
  // name. (A '%' is escaped as the standard asks, see DesktopEntryTest, but
  // GLib refuses such an entry.)
  const fs::path program = Programs() / "My \"Apps\" $HOME \\ `x` ;&|'()/Av Restore";
  // The folder name holds blanks, quotes, $, a backslash, backticks and shell operators, and the
  // file name a blank, so every one of them must survive into the desktop entry.
  WriteFakeProgram(program);
  TFileAssociationReport report;
  ASSERT_TRUE(RegisterFileAssociations(program.string(), &report)) << report.Error;
  if (HaveTool("desktop-file-validate")) {
    std::string out;
    EXPECT_TRUE(RunCommand({"desktop-file-validate", DesktopFile().string()}, out, 30000)) << out;
  }
  if (!HaveTool("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed: no launcher to start the entry";
  const fs::path backup = Programs() / "backup dir/letter.txt.gze";
  WriteAll(backup, "x");
  std::string out;
  // gio launch gets the entry and one file; the entry's Exec line must quote the path well enough
  // for gio to run exactly this script with the file as its only argument.
  ASSERT_TRUE(RunCommand({"gio", "launch", DesktopFile().string(), backup.string()}, out, 30000));
  // gio does not wait for the program; its result file appears by rename.
  const fs::path args = program.parent_path().parent_path() / "args.txt";
  // Polls every 20 ms for up to 20 s; on time-out ReadAll yields an empty string, so the
  // comparison below fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(args) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The record must show the full program path with every special character intact, then the
  // backup path as a single argument despite its blank.
  EXPECT_EQ(ReadAll(args), program.string() + "\n" + backup.string() + "\n");
}

TEST_F(FileAssociations, RemoveUndoesExactlyWhatRegisterWrote) {
  struct Case {
    const char* name;
    bool othersPresent;
  };
  // The same register, register again and remove cycle runs once on an empty home and once on a
  // home holding another application's defaults, entry, MIME package and icon.
  for (const Case c : {Case{"empty home", false}, Case{"other applications present", true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from freshly emptied data and config folders, so leftovers from the first
    // case cannot satisfy the second.
    fs::remove_all(Data());
    fs::remove_all(Config());
    fs::create_directories(Data());
    fs::create_directories(Config());
    if (c.othersPresent) {
      WriteAll(MimeApps(),
               "[Default Applications]\napplication/gzip=org.gnome.FileRoller.desktop\ntext/plain=gedit.desktop;\n\n"
               "[Added Associations]\napplication/gzip=org.gnome.FileRoller.desktop;\n");
      WriteAll(Data() / "applications/gedit.desktop", "[Desktop Entry]\nType=Application\nName=G\nExec=gedit\n");
      WriteAll(Data() / "mime/packages/other.xml",
               "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "<mime-type type=\"text/x-other\"><glob pattern=\"*.oth\"/></mime-type>\n</mime-info>\n");
      WriteAll(Data() / "icons/hicolor/48x48/apps/gedit.png", "png");
      // The database files built for the foreign package become part of the before snapshot, so
      // removal has to leave them exactly as they were.
      if (HaveTool("update-mime-database")) RunOutput({"update-mime-database", (Data() / "mime").string()});
    }
    const auto dataBefore = Tree(Data());
    const auto configBefore = Tree(Config());

    ASSERT_TRUE(RegisterFileAssociations((Programs() / "AvRestore").string()));
    const auto dataOnce = Tree(Data());
    const auto configOnce = Tree(Config());
    // A second registration must leave both trees byte for byte as the first one left them.
    ASSERT_TRUE(RegisterFileAssociations((Programs() / "AvRestore").string()));
    EXPECT_EQ(Tree(Data()), dataOnce) << "registering twice";
    EXPECT_EQ(Tree(Config()), configOnce) << "registering twice";
    if (c.othersPresent) {
      // Our entry goes in front, and the existing default stays behind it.
      EXPECT_EQ(DefaultApplications(ReadAll(MimeApps()), "application/gzip"),
                (std::vector<std::string>{"arcavo-avrestore.desktop", "org.gnome.FileRoller.desktop"}));
    }

    TFileAssociationReport report;
    EXPECT_TRUE(RemoveFileAssociations(&report)) << report.Error;
    EXPECT_FALSE(FileAssociationsRegistered());
    // Expected true for the empty home whatever tools exist, and with a foreign package only when
    // update-mime-database is available.
    EXPECT_EQ(report.MimeDatabaseUpdated, !c.othersPresent || HaveTool("update-mime-database"));
    // Both trees must equal the snapshots taken before registering: every file and folder
    // registration created is gone and foreign files are untouched.
    EXPECT_EQ(Tree(Data()), dataBefore);
    EXPECT_EQ(Tree(Config()), configBefore);
    // Removing again finds nothing and changes nothing.
    EXPECT_TRUE(RemoveFileAssociations());
    EXPECT_EQ(Tree(Data()), dataBefore);
  }
}

TEST_F(FileAssociations, MissingToolsStillWriteTheFiles) {
  ScopedTempDir emptyBin;
  // PATH names an empty folder, so neither register nor remove can find any helper tool.
  ScopedEnv path("PATH", emptyBin.Path());
  TFileAssociationReport report;
  ASSERT_TRUE(RegisterFileAssociations("/opt/arcavo/AvRestore", &report)) << report.Error;
  EXPECT_FALSE(report.MimeDatabaseUpdated);
  EXPECT_TRUE(fs::is_regular_file(DesktopFile()));
  EXPECT_TRUE(fs::is_regular_file(Data() / "mime/packages/arcavo-avrestore.xml"));
  EXPECT_EQ(DefaultApplications(ReadAll(MimeApps()), "application/x-arcavo-enc"),
            std::vector<std::string>{"arcavo-avrestore.desktop"});
  // Nothing else was in the MIME folder, so nothing needs rebuilding.
  EXPECT_TRUE(RemoveFileAssociations(&report)) << report.Error;
  EXPECT_TRUE(report.MimeDatabaseUpdated);
  // The emptied data and config folders show that removal also deleted the subfolders that
  // registration created.
  EXPECT_TRUE(fs::is_empty(Data()));
  EXPECT_TRUE(fs::is_empty(Config()));
}

TEST_F(FileAssociations, UnwritableDataFolderFails) {
  WriteAll(FHome / "file", "not a folder");
  // XDG_DATA_HOME lies below a regular file, so no folder can be created there.
  ScopedEnv data("XDG_DATA_HOME", FHome / "file/share");
  TFileAssociationReport report;
  EXPECT_FALSE(RegisterFileAssociations("/opt/arcavo/AvRestore", &report));
  // The error text must name the data folder that could not be created.
  EXPECT_NE(report.Error.find(FHome / "file/share"), std::string::npos) << report.Error;
  EXPECT_FALSE(fs::exists(MimeApps())) << "nothing further is written after a failure";
  // An empty program path fails too and must leave an error text.
  EXPECT_FALSE(RegisterFileAssociations("", &report));
  EXPECT_FALSE(report.Error.empty());
}
