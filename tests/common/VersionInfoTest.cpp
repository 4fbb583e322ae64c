/*
 * Checks reading version strings from an ELF note whose descriptor is a run of NUL-separated
 * Key=Value texts. The built command-line program supplies a real note. TElfImage writes small
 * images in either word size and byte order, reachable through section headers or program headers.
 * The tests then truncate or corrupt these images field by field and expect them to be refused.
 * The last tests cover VersionText and LoadProgramVersion, which fills ProgramVersionInfo and
 * falls back to built-in values.
 */
#include "common/ProcessValues.h"
#include "common/VersionInfo.h"
#include "support/ScopedValue.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
std::string BinDir() {
  const char* env = std::getenv("AV_TEST_BIN_DIR");
  // A set, non-empty AV_TEST_BIN_DIR in the environment overrides the directory compiled in.
  return env && *env ? env : AV_TEST_BIN_DIR;
}

// A small ELF image carrying a version note, as the build writes it.
struct TElfImage {
  bool Is64 = true;
  bool BigEndian = false;
  bool SectionHeaders = true;
  bool ProgramHeaders = false;
  std::string SectionName = ".note.arcavo.version";
  // Seven bytes: the six letters plus the NUL, which the note's name size counts.
  std::string NoteName = std::string("Arcavo", 7);
  uint32_t NoteType = 1;
  std::string Descriptor;

  // Build writes into Out. Put appends and PutAt overwrites a value of 1 to 8 bytes in the chosen
  // byte order, so Put(0x0102, 2) gives 02 01 little-endian and 01 02 big-endian.
  std::string Out;
  void Put(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Out += char(v >> ((BigEndian ? bytes - 1 - i : i) * 8));
  }
  void PutAt(size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Out[at + i] = char(v >> ((BigEndian ? bytes - 1 - i : i) * 8));
  }
  void Align4() {
    while (Out.size() % 4) Out += '\0';
  }
  int A() const { return Is64 ? 8 : 4; }

  std::string Build() {
    Out.assign(Is64 ? 64 : 52, '\0');
    std::memcpy(Out.data(), "\x7f" "ELF", 4);
    Out[4] = Is64 ? 2 : 1;
    Out[5] = BigEndian ? 2 : 1;
    Out[6] = 1;
    // Other notes first, so the reader has to walk past them.
    const size_t noteOff = Out.size();
    // A leading note of 20 bytes that the reader must step over: name size 4, descriptor size 4,
    // type 3, the name "GNU" with its NUL, then four descriptor bytes.
    Put(4, 4), Put(4, 4), Put(3, 4), Out += std::string("GNU", 4), Put(0xDEADBEEF, 4);
    Put(NoteName.size(), 4), Put(Descriptor.size(), 4), Put(NoteType, 4);
    // Name and descriptor are each padded to 4 bytes, as note entries require. The note section
    // then covers both notes.
    Out += NoteName, Align4(), Out += Descriptor, Align4();
    const size_t noteSize = Out.size() - noteOff;
    const size_t namesOff = Out.size();
    // Index 0 holds the empty name, SectionName starts at 1, and ".shstrtab" starts at 2 plus the
    // length of SectionName. These are the name offsets the section headers use.
    const std::string names = std::string("\0", 1) + SectionName + '\0' + ".shstrtab" + '\0';
    Out += names;
    while (Out.size() % 8) Out += '\0';
    const size_t shOff = Out.size();
    if (SectionHeaders) {
      // Writes one section header: name, type, flags, address, offset, size, link, info, alignment
      // and entry size. That is 64 bytes in ELF64 and 40 in ELF32.
      auto section = [&](uint32_t name, uint32_t type, uint64_t off, uint64_t size, uint64_t align) {
        Put(name, 4), Put(type, 4), Put(0, A()), Put(0, A()), Put(off, A()), Put(size, A());
        Put(0, 4), Put(0, 4), Put(align, A()), Put(0, A());
      };
      // A null entry comes first, then the note section (type 7) and the string table (type 3),
      // which e_shstrndx 2 points at.
      section(0, 0, 0, 0, 0);
      section(1, 7, noteOff, noteSize, 4);
      section(uint32_t(2 + SectionName.size()), 3, namesOff, names.size(), 1);
    }
    const size_t phOff = Out.size();
    if (ProgramHeaders) {
      // One note segment (type 4) covers the same bytes. ELF64 puts the flags right after the type
      // and ELF32 puts them after the memory size, hence the two orders.
      if (Is64) Put(4, 4), Put(4, 4), Put(noteOff, 8), Put(0, 8), Put(0, 8), Put(noteSize, 8), Put(noteSize, 8), Put(4, 8);
      else Put(4, 4), Put(noteOff, 4), Put(0, 4), Put(0, 4), Put(noteSize, 4), Put(noteSize, 4), Put(4, 4), Put(4, 4);
    }
    if (Is64) {
      PutAt(32, ProgramHeaders ? phOff : 0, 8), PutAt(40, SectionHeaders ? shOff : 0, 8);
      PutAt(52, 64, 2), PutAt(54, 56, 2), PutAt(56, ProgramHeaders, 2);
      PutAt(58, 64, 2), PutAt(60, SectionHeaders ? 3 : 0, 2), PutAt(62, 2, 2);
    } else {
      PutAt(28, ProgramHeaders ? phOff : 0, 4), PutAt(32, SectionHeaders ? shOff : 0, 4);
      PutAt(40, 52, 2), PutAt(42, 32, 2), PutAt(44, ProgramHeaders, 2);
      PutAt(46, 40, 2), PutAt(48, SectionHeaders ? 3 : 0, 2), PutAt(50, 2, 2);
    }
    return Out;
  }
};

// Literal with embedded NULs, without the final one.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  // Only the literal's closing NUL is dropped, so Bytes("a\0b") holds three bytes.
  return std::string(s, N - 1);
}

const std::string Strings = Bytes("CompanyName=Maker  \0FileDescription=Tool\0FileVersion=6.1.2.3 \0"
                                  "InternalName=AvTool\0LegalCopyright=(c) Maker\0Comments=\0"
                                  "OriginalFileName=avtool\0Broken\0");

bool Parse(const std::string& image, TFileVersionInfo& info) {
  return GetFileVersionFromBuffer(image.data(), image.size(), info);
}
}  // namespace

TEST(VersionInfo, ReadsTheNoteOfTheBuiltProgram) {
  TFileVersionInfo info;
  ASSERT_TRUE(GetFileVersion(BinDir() + "/avrestore-cli", info));
  EXPECT_EQ(info.InternalName, "avrestore-cli");
  EXPECT_EQ(info.Company, "Arcavo Software");
  EXPECT_EQ(info.Description, "Arcavo restore (command line)");
  // The real version has four numeric parts: only digits and dots, with exactly three dots.
  EXPECT_EQ(info.Version.find_first_not_of("0123456789."), std::string::npos) << info.Version;
  EXPECT_EQ(std::count(info.Version.begin(), info.Version.end(), '.'), 3) << info.Version;
  EXPECT_NE(info.Copyright.find("Arcavo"), std::string::npos);

  EXPECT_FALSE(GetFileVersion(BinDir() + "/no-such-program", info));
  EXPECT_FALSE(GetFileVersion(BinDir(), info));  // a directory
  ScopedTempDir tmp;
  WriteFileBytes(tmp / "text", "not an executable\n");
  EXPECT_FALSE(GetFileVersion(tmp / "text", info));
}

TEST(VersionInfo, CliPrintsItsVersion) {
  TFileVersionInfo info;
  ASSERT_TRUE(GetFileVersion(BinDir() + "/avrestore-cli", info));
  // The path is quoted for the shell. The program must exit with 0 and print its internal name, a
  // space and the version from its note.
  FILE* p = popen(("'" + BinDir() + "/avrestore-cli' --version").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  const size_t n = fread(buf, 1, sizeof buf - 1, p);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(std::string(buf, n), "avrestore-cli " + info.Version + "\n");
}

// The section's name does not matter, and without section headers the note segment leads to the
// note.
TEST(VersionInfo, LayoutsOfTheElfFile) {
  const struct {
    const char* Name;
    bool Is64, BigEndian, Sections, Segments;
    std::string SectionName;
  } cases[] = {
      {"64-bit", true, false, true, false, ".note.arcavo.version"},
      {"32-bit", false, false, true, false, ".note.arcavo.version"},
      {"big-endian", true, true, true, false, ".note.arcavo.version"},
      {"renamed section", true, false, true, false, ".note.other"},
      {"segments only", true, false, false, true, ""},
      {"32-bit segments only", false, false, false, true, ""},
  };
  for (const auto& c : cases) {
    TElfImage elf;
    elf.Is64 = c.Is64, elf.BigEndian = c.BigEndian, elf.SectionHeaders = c.Sections, elf.ProgramHeaders = c.Segments;
    if (!c.SectionName.empty()) elf.SectionName = c.SectionName;
    elf.Descriptor = Strings;
    TFileVersionInfo info;
    ASSERT_TRUE(Parse(elf.Build(), info)) << c.Name;
    EXPECT_EQ(info.Company, "Maker") << c.Name;
    EXPECT_EQ(info.Description, "Tool");
    EXPECT_EQ(info.Version, "6.1.2.3");
    EXPECT_EQ(info.InternalName, "AvTool");
    EXPECT_EQ(info.Copyright, "(c) Maker");
    EXPECT_EQ(info.Comments, "");
  }
}

TEST(VersionInfo, RejectsOtherNotes) {
  TElfImage wrongType;
  wrongType.NoteType = 2;
  TElfImage wrongName;
  wrongName.NoteName = std::string("Arcavx", 7);
  TElfImage noHeaders;
  noHeaders.SectionHeaders = false;
  // A wrong type, a wrong name, or no header table at all leaves no note to read.
  for (TElfImage* elf : {&wrongType, &wrongName, &noHeaders}) {
    elf->Descriptor = Strings;
    TFileVersionInfo info;
    EXPECT_FALSE(Parse(elf->Build(), info));
  }
}

TEST(VersionInfo, MalformedImagesFailSafely) {
  TElfImage elf;
  elf.Descriptor = Strings;
  const std::string good = elf.Build();
  TFileVersionInfo info;
  // The section headers end the good image, so every shorter prefix loses some of them and must
  // fail.
  ASSERT_TRUE(Parse(good, info));

  // Every truncation: the note or the headers are cut off.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(Parse(good.substr(0, n), info)) << "truncated to " << n;

  // Single corrupted fields: header table offsets and counts, section
  // offsets and sizes, note lengths.
  const size_t shOff = good.size() - 3 * 64;
  // In this 64-bit layout, the three 64-byte section headers close the image. shOff + 64 is the
  // note section's header and shOff + 128 is the name table's header, each with its offset at +24
  // and its size at +32. The note fields start at 64: the leading note's sizes sit at 64 and 68,
  // this note's at 84 and 88.
  const struct {
    const char* Name;
    size_t At;
    int Bytes;
    uint64_t Value;
    bool Found;  // the other route (section walk) still finds the note
  } fields[] = {
      {"e_shoff past end", 40, 8, good.size(), false},
      {"e_shoff huge", 40, 8, ~0ull, false},
      {"e_shoff wraps", 40, 8, ~0ull - 10, false},
      {"e_shentsize tiny", 58, 2, 8, false},
      {"e_shnum huge", 60, 2, 0xFFFF, false},
      {"e_shnum extended", 60, 2, 0, false},
      {"e_shstrndx out of range", 62, 2, 77, true},
      {"note offset huge", shOff + 64 + 24, 8, ~0ull - 4, false},
      {"note size huge", shOff + 64 + 32, 8, 1ull << 40, false},
      {"note size past end", shOff + 64 + 32, 8, good.size(), false},
      {"name table size huge", shOff + 128 + 32, 8, ~0ull, true},
      {"first namesz huge", 64, 4, 0xFFFFFFFF, false},
      {"first descsz huge", 68, 4, 0xFFFFFFF0, false},
      {"our namesz huge", 84, 4, 0xFFFFFFFD, false},
      {"our descsz past section", 88, 4, Strings.size() + 8, false},
  };
  for (const auto& f : fields) {
    std::string bad = good;
    for (int i = 0; i < f.Bytes; ++i) bad[f.At + i] = char(f.Value >> (i * 8));
    TFileVersionInfo out;
    // The two cases that still succeed damage only the name table, and the note is found without
    // it.
    EXPECT_EQ(Parse(bad, out), f.Found) << f.Name;
    if (f.Found) {
      EXPECT_EQ(out.InternalName, "AvTool") << f.Name;
    }
  }

  // An unterminated last string still reads; bad class or byte order fail.
  elf.Descriptor = "FileVersion=1.2";
  // Without a closing NUL, the last string ends where the descriptor ends.
  ASSERT_TRUE(Parse(elf.Build(), info));
  EXPECT_EQ(info.Version, "1.2");
  // 9 is neither a valid class at byte 4 nor a valid byte order at byte 5.
  for (size_t at : {4, 5}) {
    std::string bad = good;
    bad[at] = 9;
    EXPECT_FALSE(Parse(bad, info)) << at;
  }
}

TEST(VersionInfo, VersionTextKeepsCountComponents) {
  ScopedValue<TFileVersionInfo> keepInfo(ProgramVersionInfo);
  const struct {
    std::string Version;
    int Count;
    std::string Text;
  } cases[] = {
      {"6.1.2.3", 4, "Version 6.1.2.3"}, {"6.1.2.3", 3, "Version 6.1.2"}, {"6.1.2.3", 2, "Version 6.1"},
      {"6.1.2.3", 1, "Version 6"},       {"6.1.2.3", 0, "Version 6"},     {"6.1", 3, "Version 6.1"},
      {"7", 3, "Version 7"},
  };
  for (const auto& c : cases) {
    ProgramVersionInfo.Version = c.Version;
    EXPECT_EQ(VersionText(c.Count), c.Text) << c.Version << " " << c.Count;
  }
  // Without a version the test program's own (absent) note gives the default.
  ProgramVersionInfo.Version.clear();
  EXPECT_EQ(VersionText(3), "Version 0.0.0");
}

TEST(VersionInfo, LoadProgramVersionTexts) {
  ScopedValue<TFileVersionInfo> keepInfo(ProgramVersionInfo);
  EXPECT_EQ(BitnessSuffix(), sizeof(void*) == 8 ? " - 64-bit" : " - 32-bit");
  EXPECT_EQ(CopyrightYearsText(2031), "2006-2031 ");

  TFileVersionInfo cli;
  ASSERT_TRUE(GetFileVersion(BinDir() + "/avrestore-cli", cli));
  const std::string v3 = cli.Version.substr(0, cli.Version.rfind('.'));
  TProgramVersionTexts texts = LoadProgramVersion("Builtin", BinDir() + "/avrestore-cli");
  EXPECT_EQ(ProgramVersionInfo.InternalName, "avrestore-cli");
  EXPECT_EQ(texts.NameWithVersion, "avrestore-cli (Version " + v3 + ")");
  EXPECT_EQ(texts.VersionLabel, "avrestore-cli" + BitnessSuffix() + " (Version " + v3 + ")");
  EXPECT_FALSE(texts.ProgramDate.empty());
  EXPECT_EQ(CopyrightYears.substr(0, 5), "2006-");

  // No note: the built-in name, version and copyright.
  ScopedTempDir tmp;
  WriteFileBytes(tmp / "plain", "#!/bin/sh\n");
  texts = LoadProgramVersion("AvTool", tmp / "plain");
  EXPECT_EQ(texts.VersionLabel, "AvTool" + BitnessSuffix() + " (Version 0.0.0)");
  EXPECT_EQ(ProgramVersionInfo.Copyright, "Copyright (c) " + CopyrightYears + "Arcavo Software");

  // A note without InternalName: the built-in name.
  TElfImage elf;
  elf.Descriptor = Bytes("FileVersion=2.3.4.5\0");
  WriteFileBytes(tmp / "noname", elf.Build());
  // The note's version shows as 2.3.4, but the name comes from the argument.
  texts = LoadProgramVersion("AvTool", tmp / "noname");
  EXPECT_EQ(texts.NameWithVersion, "AvTool (Version 2.3.4)");
}
