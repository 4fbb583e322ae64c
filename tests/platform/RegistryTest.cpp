/*
 * Tests the registry emulation on INI-style files: a CurrentUser store under XDG_CONFIG_HOME and a
 * LocalMachine store under ARCAVO_SYSCONFDIR, which each fixture points at its own temporary
 * folder. Key and value names match regardless of case while values come back exactly as written,
 * and integers are read from decimal, hex or negative text. Further tests cover subkeys, deleting
 * keys, writes that must be rejected and the rule that reads never create a store file. A
 * LocalMachine store must stay readable but not writable for an unprivileged user.
 */
#include "platform/Registry.h"

#include "platform/SystemInfo.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets empty stores of its own.
class RegistryStore : public ::testing::Test {
protected:
  // Members initialise in declaration order, so Dir exists before Config and Sys build paths from
  // it; the ScopedEnv members are destroyed first and restore the variables before Dir is removed.
  ScopedTempDir Dir;
  ScopedEnv Config{"XDG_CONFIG_HOME", Dir / "config"};
  ScopedEnv Sys{"ARCAVO_SYSCONFDIR", Dir / "etc"};
  const TRegRoot CU = TRegRoot::CurrentUser;
  const TRegRoot LM = TRegRoot::LocalMachine;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(RegistryStore, StorePaths) {
  // The user store is <XDG_CONFIG_HOME>/Arcavo6/registry.ini and the machine store
  // <ARCAVO_SYSCONFDIR>/registry.ini; unset variables fall back to /etc/Arcavo6 and HOME/.config.
  EXPECT_EQ(RegistryStorePath(CU), Dir / "config/Arcavo6/registry.ini");
  EXPECT_EQ(RegistryStorePath(LM), Dir / "etc/registry.ini");
  ScopedEnv noSys("ARCAVO_SYSCONFDIR", nullptr);
  EXPECT_EQ(RegistryStorePath(LM), "/etc/Arcavo6/registry.ini");
  ScopedEnv noCfg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(RegistryStorePath(CU), GetEnv("HOME") + "/.config/Arcavo6/registry.ini");
}

TEST_F(RegistryStore, MissingStoreGivesDefaults) {
  EXPECT_FALSE(RegistryKeyExists(CU, "Software\\Arcavo6"));
  EXPECT_FALSE(RegistryValueExists(CU, "Software\\Arcavo6", "IniPath"));
  EXPECT_EQ(RegistryReadString(CU, "Software\\Arcavo6", "IniPath", "Arcavo6/"), "Arcavo6/");
  EXPECT_EQ(RegistryReadInteger(LM, "Software\\Arcavo6", "N", 7u), 7u);
  EXPECT_TRUE(RegistryValueNames(CU, "Software\\Arcavo6").empty());
  EXPECT_TRUE(RegistrySubKeys(CU, "Software").empty());
  EXPECT_FALSE(RegistryDeleteValue(CU, "Software\\Arcavo6", "IniPath"));
  EXPECT_FALSE(RegistryDeleteKey(CU, "Software"));
  // After all of these calls the user store file still must not exist.
  EXPECT_NE(access(RegistryStorePath(CU).c_str(), F_OK), 0);  // reads and failed deletes create nothing
}

TEST_F(RegistryStore, RoundTripIgnoresCase) {
  ASSERT_TRUE(RegistryWriteString(CU, "Software\\Arcavo6", "IniPath", "/home/ü ber/Einstellungen"));
  ASSERT_TRUE(RegistryWriteInteger(CU, "Software\\Arcavo6", "Count", 4000000000u));
  // Names that differ only in case address the same value, so this overwrites IniPath.
  ASSERT_TRUE(RegistryWriteString(CU, "SOFTWARE\\arcavo6", "INIPATH", "/srv/cfg"));  // same value
  ASSERT_TRUE(RegistryWriteString(LM, "Software\\Arcavo6", "Program", "/usr/bin/Arcavo"));

  EXPECT_EQ(RegistryReadString(CU, "software\\ARCAVO6", "inipath"), "/srv/cfg");
  // Leading, trailing and doubled backslashes in the key path are ignored.
  EXPECT_EQ(RegistryReadString(CU, "\\Software\\\\Arcavo6\\", "IniPath"), "/srv/cfg");
  EXPECT_EQ(RegistryReadInteger(CU, "Software\\Arcavo6", "count", 0), 4000000000u);
  // Value names keep the spelling and order of their first write: IniPath stays as first written
  // despite the upper-case overwrite.
  EXPECT_EQ(RegistryValueNames(CU, "Software\\Arcavo6"), (Names{"IniPath", "Count"}));
  EXPECT_TRUE(RegistryKeyExists(CU, "software\\arcavo6"));
  EXPECT_TRUE(RegistryKeyExists(CU, "Software"));  // parent of a stored key

  // The two stores are separate files.
  EXPECT_FALSE(RegistryValueExists(CU, "Software\\Arcavo6", "Program"));
  EXPECT_EQ(RegistryReadString(LM, "Software\\Arcavo6", "Program"), "/usr/bin/Arcavo");
  // Writing to LocalMachine created its own file.
  EXPECT_EQ(access(RegistryStorePath(LM).c_str(), F_OK), 0);

  ASSERT_TRUE(RegistryDeleteValue(CU, "software\\arcavo6", "INIPATH"));
  // A second delete finds nothing and returns false.
  EXPECT_FALSE(RegistryDeleteValue(CU, "software\\arcavo6", "INIPATH"));
  EXPECT_EQ(RegistryReadString(CU, "Software\\Arcavo6", "IniPath", "def"), "def");
  EXPECT_EQ(RegistryValueNames(CU, "Software\\Arcavo6"), (Names{"Count"}));
}

TEST_F(RegistryStore, ValuesKeptExactly) {
  // Empty text, blanks, tabs, quotes, INI separators, brackets and non-ASCII text must all survive
  // a write and read unchanged.
  const char* values[] = {"", " ", "  padded  ", "\ttab", "\"", "\"\"", "\"quoted\"", "\"open", "close\"",
                          "a = b ; c", "[x]", "Grüße €"};
  for (const char* v : values) {
    ASSERT_TRUE(RegistryWriteString(CU, "Software\\Values", "V", v)) << v;
    EXPECT_EQ(RegistryReadString(CU, "Software\\Values", "V", "def"), v);
  }
  // Hand-written quotes around a value are not part of it.
  WriteFileBytes(RegistryStorePath(CU), "[Software\\Arcavo6]\nIniPath=\"/srv/my cfg/\"\nN=\" 12 \"\n");
  EXPECT_EQ(RegistryReadString(CU, "Software\\Arcavo6", "IniPath"), "/srv/my cfg/");
  // The quotes are taken off before the integer is parsed, and the blanks inside are trimmed, so "
  // 12 " reads as 12.
  EXPECT_EQ(RegistryReadInteger(CU, "Software\\Arcavo6", "N", 0), 12u);
}

TEST_F(RegistryStore, ReadIntegerText) {
  // Results must fit in 32 bits: -1 reads as 0xFFFFFFFF, while 4294967296, -2147483649, trailing
  // letters, empty text, a bare or signed hex prefix and a leading '+' all give the default 99.
  const std::pair<const char*, uint32_t> cases[] = {
      {"42", 42u},          {" 42 ", 42u},         {"0x1F", 31u}, {"0XffffFFFF", 0xFFFFFFFFu},
      {"-1", 0xFFFFFFFFu},  {"4294967295", 0xFFFFFFFFu},
      {"4294967296", 99u},  {"-2147483649", 99u},  {"abc", 99u},  {"12abc", 99u},
      {"", 99u},            {"0x", 99u},           {"+5", 99u},   {"0x-1", 99u},
  };
  for (const auto& [text, expected] : cases) {
    ASSERT_TRUE(RegistryWriteString(CU, "Software\\Ints", "V", text));
    EXPECT_EQ(RegistryReadInteger(CU, "Software\\Ints", "V", 99u), expected) << "text '" << text << "'";
  }
}

TEST_F(RegistryStore, SubKeysAndDeleteKey) {
  // software\a\b\X differs only in case from Software\A\B, so its key lands below the same B.
  for (const char* key : {"Software\\A\\B", "Software\\A\\C\\Deep", "software\\a\\b\\X", "Software\\AB", "Software\\A"})
    ASSERT_TRUE(RegistryWriteString(CU, key, "v", key));

  // Only direct children are listed, in the spelling first written; C counts although only C\Deep
  // holds a value.
  EXPECT_EQ(RegistrySubKeys(CU, "SOFTWARE\\a"), (Names{"B", "C"}));
  EXPECT_EQ(RegistrySubKeys(CU, "Software"), (Names{"A", "AB"}));
  // An empty key lists the top level.
  EXPECT_EQ(RegistrySubKeys(CU, ""), (Names{"Software"}));
  EXPECT_TRUE(RegistryKeyExists(CU, "Software\\A\\C"));  // exists through its subkey

  // Deleting a key also removes every key below it, but leaves Software\AB, whose name merely
  // starts the same way.
  ASSERT_TRUE(RegistryDeleteKey(CU, "software\\a"));
  EXPECT_FALSE(RegistryKeyExists(CU, "Software\\A"));
  EXPECT_FALSE(RegistryKeyExists(CU, "Software\\A\\C\\Deep"));
  EXPECT_EQ(RegistryReadString(CU, "Software\\AB", "v"), "Software\\AB");  // a name prefix is no subkey
  EXPECT_EQ(RegistrySubKeys(CU, "Software"), (Names{"AB"}));
  // The key is gone, so deleting it again fails.
  EXPECT_FALSE(RegistryDeleteKey(CU, "Software\\A"));
}

TEST_F(RegistryStore, RejectedWrites) {
  struct Case {
    const char* key;
    const char* name;
    const char* value;
  };
  // Rejected are value names that are empty, contain '=' or a newline, or start with '[', ';' or a
  // blank, as well as values with a newline, an empty key and a key containing ']'.
  const Case cases[] = {
      {"Software\\X", "", "v"},          {"Software\\X", "a=b", "v"},  {"Software\\X", "a\nb", "v"},
      {"Software\\X", "[x", "v"},        {"Software\\X", ";x", "v"},   {"Software\\X", " x", "v"},
      {"Software\\X", "n", "line\nbreak"}, {"", "n", "v"},             {"Soft]ware", "n", "v"},
  };
  for (const auto& c : cases) EXPECT_FALSE(RegistryWriteString(CU, c.key, c.name, c.value)) << c.name;
  // Rejected writes leave no store file behind.
  EXPECT_NE(access(RegistryStorePath(CU).c_str(), F_OK), 0);

  // A store folder that cannot be created.
  WriteFileBytes(Dir / "blocker", "");
  // The machine store folder would lie below a regular file, so both string and integer writes
  // fail.
  ScopedEnv sys("ARCAVO_SYSCONFDIR", Dir / "blocker/etc");
  EXPECT_FALSE(RegistryWriteString(LM, "Software\\X", "n", "v"));
  EXPECT_FALSE(RegistryWriteInteger(LM, "Software\\X", "n", 1));
}

TEST_F(RegistryStore, StoreReadOnlyForUser) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the check as nobody from root";
  ASSERT_TRUE(RegistryWriteString(LM, "Software\\Arcavo6", "Program", "/usr/bin/Arcavo"));
  // The store, its folder, the fixture folder and the sandbox get read and traverse rights for
  // others, so an unprivileged child can reach the file.
  ASSERT_EQ(chmod(RegistryStorePath(LM).c_str(), 0644), 0);
  ASSERT_EQ(chmod((Dir / "etc").c_str(), 0755), 0);
  ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(TestSandbox().c_str(), 0755), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group ids change first, because after the user id is dropped the process could no longer
    // change them; exit 3 marks a failed switch.
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    bool read = RegistryReadString(LM, "Software\\Arcavo6", "Program") == "/usr/bin/Arcavo";
    bool write = RegistryWriteString(LM, "Software\\Arcavo6", "Program", "/tmp/evil");
    // The child passes only if it reads the value and its write is refused.
    _exit(read && !write ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // In the parent, the value is unchanged after the child's write attempt.
  EXPECT_EQ(RegistryReadString(LM, "Software\\Arcavo6", "Program"), "/usr/bin/Arcavo");
}
