/*
 * Exercises the INI layer. TMemIniFile parses text into sections and entries and renders it back
 * with CRLF line ends, TUnicodeIniFile adds opening for read or write and saving to disk, and the
 * history helpers store string lists as numbered keys. Parsing and number cases are table-driven
 * and print the input text on failure. Several tests use real files in a ScopedTempDir. Two tests
 * kill a saving child process or run as user nobody, to show that a save never leaves a partial
 * file and never replaces a file it could not read.
 */
#include "common/NobodyChild.h"
#include "common/base/IniFileUtils.h"
#include "common/base/StrUtils.h"
#include "common/base/TextCodec.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {
TMemIniFile FromText(const std::string& text) {
  // With an empty path nothing is loaded from disk, so all content comes from LoadFromText.
  TMemIniFile ini("");
  ini.LoadFromText(text);
  return ini;
}

std::string FileText(const std::string& path) {
  TTextEncoding enc;
  // The detected encoding lands in enc and is ignored; only the decoded text is compared.
  return DecodeTextWithBom(ReadFileBytes(path), enc);
}
}  // namespace

TEST(TMemIniFile, ParsesLinesAsTheFormatSays) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // "<none>" when the default is returned
  };
  // Section and key names match without regard to case, including non-ASCII letters, and blanks
  // around names and values are trimmed. The value is split at the first '='. Lines starting with
  // ';' and lines before the first section are skipped. For duplicate keys or repeated sections
  // the first one wins, and quotes and backslashes stay literal.
  const Case cases[] = {
      {"[S]\r\n   Key   =   value with  inner blanks \t\r\n", "S", "Key", "value with  inner blanks"},
      {"[S]\rA=1\rB=2\r", "S", "B", "2"},                  // lone CR
      {"[S]\nA=1\nB=2", "S", "B", "2"},                    // LF, no final line end
      {"[S]\r\n;K=commented\r\nK=real\r\n", "S", "K", "real"},
      {"K=before\r\n[S]\r\n", "S", "K", "<none>"},         // lines before any section
      {"[S]\r\nK=a=b\r\n", "S", "K", "a=b"},               // first '=' splits
      {"[  Sec Name ]\r\nkEy=1\r\n", "sec name", "KEY", "1"},
      {"[S]\r\nK=first\r\nk=second\r\n", "S", "K", "first"},
      {"[S]\r\nK=1\r\n[s]\r\nK=2\r\nL=3\r\n", "S", "K", "1"},  // first section wins
      {"[S]\r\nK=1\r\n[s]\r\nL=3\r\n", "S", "L", "<none>"},
      {"[S]\r\nK=\"quoted\" \\n\r\n", "S", "K", "\"quoted\" \\n"},  // literal
      {"[Ä]\r\nÖl=ja\r\n", "ä", "öL", "ja"},
  };
  for (const Case& c : cases) {
    TMemIniFile ini = FromText(c.text);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expected) << c.text;
  }
}

TEST(TMemIniFile, RendersSectionsEntriesAndEmptyLines) {
  // In the expected render, the junk line before any section, the empty line and the ";c" line are
  // gone, and "plain line" stays as a keyless line of A. The header loses its blanks, and each of
  // the three sections is followed by one empty line.
  TMemIniFile ini = FromText("junk\n[ A ]\n x = 1 \nplain line\n\n;c\n[B]\n");
  ini.WriteString("B", "y", "  two  ");
  // The key exists as "x"; the write replaces it where it stands and takes the writer's spelling
  // "X".
  ini.WriteString("a", "X", "3");  // replaced in place, key spelling of the writer
  ini.WriteString("New", "z", "4");
  // The value "  two  " is stored trimmed as "two".
  EXPECT_EQ(ini.Render(), "[A]\r\nX=3\r\nplain line\r\n\r\n[B]\r\ny=two\r\n\r\n[New]\r\nz=4\r\n\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "New"}));
  EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"X"}));
  // ReadSection lists keys only, while ReadSectionValues also returns keyless lines as they stand.
  EXPECT_EQ(ini.ReadSectionValues("a"), (std::vector<std::string>{"X=3", "plain line"}));
  EXPECT_TRUE(ini.ValueExists("A", "x"));
  ini.DeleteKey("A", "x");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
}

TEST(TMemIniFile, NumbersAndBooleans) {
  struct Case {
    const char* value;
    int asInt;  // default 99
    int64_t asInt64;  // default 99
    int asBool;  // default -1 (neither)
  };
  // Values may be hex with a 0x or 0X prefix, or decimal with an optional sign; words, fractions
  // and empty text fall back to the default. ReadInteger accepts hex up to 0xFFFFFFFF, which
  // yields -1, but rejects decimal 2147483648. ReadInt64 rejects 9223372036854775808. ReadBool
  // treats 0 as false and any other accepted integer as true.
  const Case cases[] = {
      {"0x1F", 31, 31, 1},     {"0X1f", 31, 31, 1},  {"0x", 99, 99, -1},    {"0xG1", 99, 99, -1},
      {"-17", -17, -17, 1},    {"+5", 5, 5, 1},      {"0", 0, 0, 0},        {"true", 99, 99, -1},
      {"", 99, 99, -1},        {"1.5", 99, 99, -1},  {"2147483647", 2147483647, 2147483647, 1},
      {"2147483648", 99, 2147483648LL, 1},           {"-2147483648", INT32_MIN, INT32_MIN, 1},
      {"0xFFFFFFFF", -1, 0xFFFFFFFFLL, 1},           {"0x100000000", 99, 0x100000000LL, 1},
      {"9223372036854775808", 99, 99, -1},           {"-9223372036854775808", 99, INT64_MIN, 1},
  };
  for (const Case& c : cases) {
    TMemIniFile ini("");
    ini.WriteString("N", "v", c.value);
    EXPECT_EQ(ini.ReadInteger("N", "v", 99), c.asInt) << c.value;
    EXPECT_EQ(ini.ReadInt64("N", "v", 99), c.asInt64) << c.value;
    // For a non-number both defaults are tried, which proves ReadBool returned its default and not
    // a fixed value.
    if (c.asBool < 0) {
      EXPECT_TRUE(ini.ReadBool("N", "v", true)) << c.value;
      EXPECT_FALSE(ini.ReadBool("N", "v", false)) << c.value;
    } else {
      // The default passed is the opposite of the expected result, so a default return would fail
      // the check.
      EXPECT_EQ(ini.ReadBool("N", "v", c.asBool == 0), c.asBool == 1) << c.value;
    }
  }
  TMemIniFile ini("");
  ini.WriteInt64("N", "big", INT64_MIN);
  ini.WriteBool("N", "t", true);
  ini.WriteBool("N", "f", false);
  ini.WriteInteger("N", "i", -3);
  // WriteBool stores 1 or 0, and entries are kept in the order they were written.
  EXPECT_EQ(ini.ReadSectionValues("N"),
            (std::vector<std::string>{"big=-9223372036854775808", "t=1", "f=0", "i=-3"}));
}

TEST(TMemIniFile, ValueWithLineBreakCannotInjectLines) {
  ScopedTempDir dir;
  auto ini = TUnicodeIniFile::CreateForWrite(dir / "a.ini");
  ini->WriteString("S", "k", "one\r\n[Evil]\r\nx=1");
  ini->Save();
  auto back = TUnicodeIniFile::CreateForRead(dir / "a.ini");
  EXPECT_FALSE(back->SectionExists("Evil"));
  // Each CR and each LF became one blank, so "one\r\n[Evil]" reads back as "one  [Evil]" with two
  // blanks, and no section "Evil" appears.
  EXPECT_EQ(back->ReadString("S", "k", ""), "one  [Evil]  x=1");
}

TEST(TMemIniFile, EraseSectionValuesKeepsPlaceEraseSectionMovesToEnd) {
  const char* text = "[A]\na=1\n[B]\nb=1\nc=2\n[C]\nc=1\n";
  TMemIniFile kept = FromText(text);
  // The name matches "B" regardless of case; the section is emptied but keeps its place, and a
  // missing section is ignored.
  kept.EraseSectionValues("b");
  kept.EraseSectionValues("Missing");
  kept.WriteString("B", "new", "2");
  EXPECT_EQ(kept.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(kept.ReadSectionValues("B"), (std::vector<std::string>{"new=2"}));

  TMemIniFile moved = FromText(text);
  // EraseSection removes B entirely, so the later write creates it anew at the end.
  moved.EraseSection("b");
  moved.WriteString("B", "new", "2");
  EXPECT_EQ(moved.ReadSections(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(moved.ReadSectionValues("B"), (std::vector<std::string>{"new=2"}));
}

TEST(TMemIniFile, ReadsEveryByteOrderMarkAndAnsi) {
  struct Case {
    const char* name;
    std::string bytes;
    TIniEncoding encoding;
  };
  const std::string text = "[S]\r\nK=Grüße €\r\n";
  const Case cases[] = {
      {"utf8 bom", EncodeTextWithBom(text, TIniEncoding::Utf8), TIniEncoding::Utf8},
      {"utf16le", EncodeTextWithBom(text, TIniEncoding::Utf16LE), TIniEncoding::Utf16LE},
      {"utf16be", EncodeTextWithBom(text, TIniEncoding::Utf16BE), TIniEncoding::Utf16BE},
      {"utf8 plain", text, TIniEncoding::Ansi},
      {"windows-1252", "[S]\r\nK=Gr\xFC\xDF" "e \x80\r\n", TIniEncoding::Ansi},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.name) + ".ini");
    WriteFileBytes(path, c.bytes);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "Grüße €") << c.name;
    EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
    // The stored value is not a number, so the default 7 comes back.
    EXPECT_EQ(ReadIntegerFromFile(path, "S", "K", 7), 7);

    // A history save keeps the file's encoding and adds no [Unicode] section.
    WriteHistoryToFile(path, "Hist", "History", true, 50, {"say \"hi\"", "b"}, true);
    // The file must still start with the mark of its encoding; for Ansi the expected mark is
    // empty.
    const std::string saved = ReadFileBytes(path);
    const std::string bom = c.encoding == TIniEncoding::Ansi ? "" : EncodeTextWithBom("", c.encoding);
    EXPECT_EQ(saved.substr(0, bom.size()), bom) << c.name;
    TMemIniFile back(path);
    EXPECT_EQ(back.Encoding(), c.encoding) << c.name;
    EXPECT_FALSE(back.SectionExists("Unicode")) << c.name;
    EXPECT_EQ(back.ReadString("S", "K", ""), "Grüße €") << c.name;
    // The double quotes in the history entry were stored as '#' characters.
    EXPECT_EQ(back.ReadString("Hist", "History0", ""), "say #hi#") << c.name;
  }
  // A new file from a history save is ANSI (UTF-8, no mark).
  WriteHistoryToFile(dir / "new.ini", "H", "Item", false, 50, {"x"}, false);
  // A new file gets no mark, CRLF line ends and one empty line after the section.
  EXPECT_EQ(ReadFileBytes(dir / "new.ini"), "[H]\r\nItem0=x\r\n\r\n");
}

TEST(TUnicodeIniFile, CreateForWriteConvertsAnsiFileToUtf16) {
  ScopedTempDir dir;
  const std::string path = dir / "old.ini";
  // The byte 0xFC in this file without a mark is read as Windows-1252 text.
  WriteFileBytes(path, "; old\r\n[Opt]\r\nName=M\xFCller\r\n");
  auto ini = TUnicodeIniFile::CreateForWrite(path);
  ini->WriteProgramInfo("Program", "AvRestore");
  ini->Save();
  const std::string bytes = ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 2u);
  // The first two bytes must be the UTF-16LE byte order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The ";" line is dropped, the name is decoded to UTF-8, and a [Unicode] section with Encoding
  // and the program entry is appended.
  EXPECT_EQ(Utf16LEToUtf8(bytes.substr(2)),
            "[Opt]\r\nName=Müller\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=AvRestore\r\n\r\n");

  // Writing it again changes nothing: the existing Encoding entry stays put.
  TUnicodeIniFile::CreateForWrite(path)->Save();
  // The second save is byte-for-byte identical to the first.
  EXPECT_EQ(ReadFileBytes(path), bytes);

  // The true argument starts from empty content, so only the Encoding entry of [Unicode] is
  // written.
  auto cleared = TUnicodeIniFile::CreateForWrite(path, true);
  cleared->Save();
  EXPECT_EQ(FileText(path), "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n");

  // A read-only object never writes.
  auto ro = TUnicodeIniFile::CreateForRead(dir / "absent.ini");
  ro->WriteString("S", "K", "V");
  ro->Save();
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
  // With no file present, ReadBoolFromFile returns its default.
  EXPECT_TRUE(ReadBoolFromFile(dir / "absent.ini", "S", "K", true));
}

TEST(TUnicodeIniFile, WriteFailureRaisesErrorWritingTo) {
  ScopedTempDir dir;
  // A directory with content occupies the target path, so the file cannot be replaced.
  std::filesystem::create_directories(dir / "inway.ini/keep");
  for (const std::string& path : {dir / "missing/a.ini", dir / "inway.ini"}) {
    auto ini = TUnicodeIniFile::CreateForWrite(path);
    ini->WriteString("S", "K", "V");
    try {
      ini->Save();
      ADD_FAILURE() << "no error for " << path;
    } catch (const EIniWriteError& e) {
      // The message quotes the path, and ErrorCode carries a nonzero errno value.
      EXPECT_EQ(std::string(e.what()), "Error writing to \"" + path + "\"");
      EXPECT_NE(e.ErrorCode, 0);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "inway.ini/keep"));
  size_t count = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++count;
  // Only the "inway.ini" directory remains, so neither failed save left a temporary file.
  EXPECT_EQ(count, 1u) << "temporary file left behind";
}

// A settings file that exists but cannot be read is not replaced by one
// holding only the values written since: the save fails and the file stays.
TEST(TUnicodeIniFile, UnreadableFileIsNotReplacedOnSave) {
  uid_t uid;
  gid_t gid;
  if (!NobodyIds(uid, gid)) GTEST_SKIP() << "no user nobody to run the permission case";
  ScopedTempDir d;
  // Mode 0711 lets other users pass through the directory without listing it.
  chmod(d.Path().c_str(), 0711);
  // nobody may replace files in "cfg" but not read the root's settings file.
  std::filesystem::create_directories(d / "cfg");
  // As owner of cfg, nobody can create and rename files there.
  ASSERT_EQ(chown((d / "cfg").c_str(), uid, gid), 0);
  const std::string path = d / "cfg/settings.ini";
  WriteFileBytes(path, "[Old]\r\nKey=kept\r\n");
  // The file stays owned by the current user with mode 0600, so nobody's load fails with EACCES.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);

  // The lambda's return code tells the outcome: 1 means the load error was not EACCES, 2 means the
  // save failed with another code, 3 means the save went through. Only 0 means the save was
  // refused with EACCES.
  const int rc = RunAsNobody(d / "cfg", [] {
    auto ini = TUnicodeIniFile::CreateForWrite("settings.ini");
    if (ini->LoadError() != EACCES) return 1;
    ini->WriteString("New", "Key", "only");
    try {
      ini->Save();
    } catch (const EIniWriteError& e) {
      return e.ErrorCode == EACCES ? 0 : 2;
    }
    return 3;
  });
  EXPECT_EQ(rc, 0);
  // The old content is still there byte for byte.
  EXPECT_EQ(ReadFileBytes(path), "[Old]\r\nKey=kept\r\n");
}

TEST(History, ReadWriteAndAdd) {
  // A missing section leaves the list untouched, and an empty section clears it. An empty History1
  // is skipped, and with maximum 3 only History0 to History2 are read. With the flag true, '#'
  // reads back as '"'.
  TMemIniFile ini = FromText("[H]\nHistory0=a #1#\nHistory1=\nHistory2=c\nHistory3=d\n[Empty]\n");
  std::vector<std::string> list{"untouched"};
  ReadHistory(ini, "Missing", "History", true, 50, list);
  EXPECT_EQ(list, std::vector<std::string>{"untouched"});
  ReadHistory(ini, "Empty", "History", true, 50, list);
  EXPECT_TRUE(list.empty());
  ReadHistory(ini, "h", "History", true, 3, list);  // History3 is beyond the maximum
  EXPECT_EQ(list, (std::vector<std::string>{"a \"1\"", "c"}));

  // With maximum 1 only History0 is written, with '"' stored as '#'. The last flag false keeps the
  // older History1 to History3.
  WriteHistory(ini, "H", "History", true, 1, {"x \"y\"", "z"}, false);
  EXPECT_EQ(ini.ReadSectionValues("H"),
            (std::vector<std::string>{"History0=x #y#", "History1=", "History2=c", "History3=d"}));
  WriteHistory(ini, "H", "History", false, 50, {"x \"y\"", "z"}, true);
  // The last flag true replaces the whole section, and the quote flag false keeps '"' as it is.
  EXPECT_EQ(ini.ReadSectionValues("H"), (std::vector<std::string>{"History0=x \"y\"", "History1=z"}));

  std::vector<std::string> full;
  for (int i = 0; i < DefaultHistoryLength; ++i) full.push_back("entry " + std::to_string(i));
  // The new entry goes in front and "entry 49" falls off the end, so the list stays at 50 with
  // "entry 48" last.
  AddToHistory(full, "new");
  ASSERT_EQ(full.size(), 50u);
  EXPECT_EQ(full.front(), "new");
  EXPECT_EQ(full.back(), "entry 48");
  // An existing entry that differs only in case moves to the front in the new spelling, and the
  // old one is removed.
  AddToHistory(full, "ENTRY 20");
  ASSERT_EQ(full.size(), 50u);
  EXPECT_EQ(full[0], "ENTRY 20");
  EXPECT_EQ(full[1], "new");
  EXPECT_EQ(std::count_if(full.begin(), full.end(), [](const std::string& s) { return SameText(s, "entry 20"); }), 1);
  // An empty entry is not added.
  AddToHistory(full, "");
  EXPECT_EQ(full[0], "ENTRY 20");
}

// Saving must never leave a torn file: a process killed at any moment leaves
// the old or the new content, complete.
TEST(TUnicodeIniFile, SaveKilledAtRandomMomentsLeavesACompleteFile) {
  // 3000 entries over 40 sections make the file large enough that a kill often lands in the middle
  // of a save.
  constexpr int Entries = 3000;
  auto fill = [](TMemIniFile& ini, int gen) {
    for (int i = 0; i < Entries; ++i)
      ini.WriteString("Section" + std::to_string(i % 40), "Key" + std::to_string(i),
                      std::to_string(gen) + "-" + std::to_string(i) + " some text to make the file larger");
    ini.WriteInteger("End", "Generation", gen);
  };
  ScopedTempDir dir;
  const std::string path = dir / "big.ini";
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path);
    fill(*ini, 0);
    ini->Save();
  }
  // The seed goes into the failure trace, so a failing delay sequence can be repeated.
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int round = 0; round < 8; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child saves new generations in a loop until it is killed. It uses _exit, so it never
    // returns into the test runner and static cleanup does not run in the child.
    if (pid == 0) {
      close(fds[0]);
      try {
        for (int gen = 1;; ++gen) {
          auto ini = TUnicodeIniFile::CreateForWrite(path, true);
          fill(*ini, round * 100000 + gen);
          ini->Save();
          // One byte on the pipe after the first complete save tells the parent that this round's
          // file exists.
          if (gen == 1 && write(fds[1], "x", 1) != 1) _exit(3);
        }
      } catch (...) {
        _exit(2);
      }
    }
    close(fds[1]);
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1) << "child failed before its first save";
    close(fds[0]);
    usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have died by the signal; exit codes 2 and 3 mean it failed on its own.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;

    auto ini = TUnicodeIniFile::CreateForRead(path);
    const int gen = ini->ReadInteger("End", "Generation", -1);
    // Generations of round r are r*100000+gen with gen from 1, so a larger value proves the file
    // comes from this round's child.
    ASSERT_GT(gen, round * 100000) << "round " << round;
    int bad = 0;
    for (int i = 0; i < Entries; ++i)
      if (ini->ReadString("Section" + std::to_string(i % 40), "Key" + std::to_string(i), "") !=
          std::to_string(gen) + "-" + std::to_string(i) + " some text to make the file larger")
        ++bad;
    ASSERT_EQ(bad, 0) << "round " << round << ", generation " << gen;
  }
}
