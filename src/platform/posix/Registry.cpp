/*
 * Provides a registry-like store backed by one INI file per root: a key path becomes a section
 * name with backslash-separated parts, and each value is a name=value line. Every read loads a
 * fresh TMemIniFile through LoadStore and treats a missing or unreadable store as empty. Writes go
 * through ModifyStore, which re-reads the file, applies a change and saves it while holding a lock
 * on the store's folder. Subkeys have no entries of their own: a key exists when any section lies
 * at or below it, and key parts are compared with SameText. Values are quoted on writing wherever
 * trimming would change them.
 */
#include "platform/Registry.h"

#include "common/base/IniFileUtils.h"
#include "common/base/StrUtils.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "\Software\\Arcavo6\" -> "Software\Arcavo6": the section name of a key.
std::string NormalKey(const std::string& key) {
  std::string out;
  for (const auto& part : SplitString(key, '\\')) {
    std::string p = Trim(part);
    if (p.empty()) continue;
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

bool ValidKey(const std::string& key) {
  // A ']' would end the section header early, and a line break would split the entry across lines.
  return !key.empty() && key.find_first_of("]\r\n") == std::string::npos;
}

bool ValidName(const std::string& name) {
  // An '=' would split the name from the value, a leading '[' or ';' would make the line read as a
  // header or a comment, and blanks at either end would be lost to trimming.
  return !name.empty() && name.find_first_of("=\r\n") == std::string::npos && name[0] != '[' &&
         name[0] != ';' && Trim(name) == name;
}

bool ValidValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// INI lines are trimmed when read, so a value with blanks at either end is
// stored in double quotes; so is one starting with a quote, which keeps the
// quoting unambiguous. Reading strips one pair of enclosing quotes.
std::string QuotedValue(const std::string& value) {
  // Example: " x" is stored with quotes around it, and a value "a" that already has quotes gets a
  // second pair, so reading strips only the outer pair and returns the quoted "a".
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (!value.empty() && (blank(value.front()) || blank(value.back()) || value.front() == '"'))
    return '"' + value + '"';
  return value;
}

std::string UnquotedValue(const std::string& stored) {
  // A single quote character on its own is returned unchanged.
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') return stored.substr(1, stored.size() - 2);
  return stored;
}

std::vector<std::string> KeyParts(const std::string& key) {
  std::string k = NormalKey(key);
  // A key that normalises to empty, such as the root key, has no parts.
  return k.empty() ? std::vector<std::string>() : SplitString(k, '\\');
}

// True when section lies at or below key; *child receives the name of the
// direct subkey it belongs to (empty for key itself).
bool IsAtOrBelow(const std::vector<std::string>& keyParts, const std::string& section, std::string* child) {
  // Example: with parts {Software}, the section "software\A\B" gives true and child "A", while
  // "Soft" gives false. With empty parts, every section matches and child is its first part.
  auto parts = KeyParts(section);
  if (parts.size() < keyParts.size()) return false;
  for (size_t i = 0; i < keyParts.size(); ++i)
    if (!SameText(parts[i], keyParts[i])) return false;
  if (child) *child = parts.size() > keyParts.size() ? parts[keyParts.size()] : std::string();
  return true;
}

// The store as read now; nullopt when it does not exist or cannot be read.
std::optional<TMemIniFile> LoadStore(TRegRoot root) {
  std::string path = RegistryStorePath(root);
  if (path.empty() || access(path.c_str(), R_OK) != 0) return std::nullopt;
  try {
    TMemIniFile ini(path);
    // A load error is treated the same as a missing store.
    if (ini.LoadError() != 0) return std::nullopt;
    return ini;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// Read-modify-write under an exclusive lock on the store's folder, so two
// tools changing values at once do not drop each other's changes. change
// returns false when there is nothing to save.
template <class F>
bool ModifyStore(TRegRoot root, F change) {
  std::string path = RegistryStorePath(root);
  if (path.empty()) return false;
  // The lock is taken on the folder, which is created here, so it exists even before the store
  // file does.
  fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return false;
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  // flock blocks until other holders close their descriptors and is retried only when interrupted.
  while (flock(dfd, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool ok = false;
  try {
    TMemIniFile ini(path);
    // A store read as ANSI is switched to UTF-8, which takes effect only if change leads to a
    // save.
    if (ini.Encoding() == TIniEncoding::Ansi) ini.SetEncoding(TIniEncoding::Utf8);
    if (change(ini)) {
      ini.UpdateFile();
      ok = true;
    }
  } catch (const Exception&) {
    ok = false;
  }
  close(dfd);  // releases the lock
  // Also false when there is no path, the folder cannot be made or opened, change found nothing to
  // save, or loading or saving threw.
  return ok;
}

}  // namespace

std::string RegistryStorePath(TRegRoot root) {
  if (root == TRegRoot::LocalMachine) {
    // The environment variable overrides the default folder; trailing slashes are trimmed, but "/"
    // itself is kept.
    std::string dir = GetEnv("ARCAVO_SYSCONFDIR");
    if (dir.empty()) dir = "/etc/Arcavo6";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/registry.ini";
  }
  std::string config = SpecialFolder(TSpecialFolder::AppData);
  // Empty when no user config folder is known, so reads then see no store and writes fail.
  return config.empty() ? std::string() : config + "/Arcavo6/registry.ini";
}

bool RegistryKeyExists(TRegRoot root, const std::string& key) {
  auto ini = LoadStore(root);
  if (!ini) return false;
  const auto parts = KeyParts(key);
  // The root key is never reported as existing.
  if (parts.empty()) return false;
  for (const auto& s : ini->ReadSections())
    if (IsAtOrBelow(parts, s, nullptr)) return true;
  return false;
}

bool RegistryValueExists(TRegRoot root, const std::string& key, const std::string& name) {
  auto ini = LoadStore(root);
  return ini && ini->ValueExists(NormalKey(key), name);
}

std::string RegistryReadString(TRegRoot root, const std::string& key, const std::string& name,
                               const std::string& def) {
  auto ini = LoadStore(root);
  // A missing store, key or name gives def.
  if (!ini || !ini->ValueExists(NormalKey(key), name)) return def;
  return UnquotedValue(ini->ReadString(NormalKey(key), name, def));
}

uint32_t RegistryReadInteger(TRegRoot root, const std::string& key, const std::string& name, uint32_t def) {
  auto ini = LoadStore(root);
  if (!ini || !ini->ValueExists(NormalKey(key), name)) return def;
  // Examples: "0x1F" gives 31, "42" gives 42, "-1" wraps to 4294967295, and "12abc" or
  // "5000000000" give def.
  std::string text = Trim(UnquotedValue(ini->ReadString(NormalKey(key), name, "")));
  if (text.empty()) return def;
  int base = 10;
  if (StartsText("0x", text)) {
    text.erase(0, 2);
    base = 16;
  }
  // A minus sign after 0x and any plus sign are rejected, so only decimal text may be negative.
  if (text.empty() || (base == 16 && text[0] == '-') || text[0] == '+') return def;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, base);
  // The accepted range covers both signed 32-bit values and unsigned ones, and any trailing
  // character fails the parse.
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return def;
  return static_cast<uint32_t>(v);  // negative decimals wrap as a DWORD does
}

bool RegistryWriteString(TRegRoot root, const std::string& key, const std::string& name, const std::string& value) {
  const std::string section = NormalKey(key);
  // An invalid key, name or value returns false without touching the store.
  if (!ValidKey(section) || !ValidName(name) || !ValidValue(value)) return false;
  return ModifyStore(root, [&](TMemIniFile& ini) {
    // A value keeps the spelling it was created with, as in the registry.
    std::string stored = name;
    for (const auto& n : ini.ReadSection(section))
      if (SameText(n, name)) {
        stored = n;
        break;
      }
    // Always reports a change, so the store is saved even when the value is unchanged.
    ini.WriteString(section, stored, QuotedValue(value));
    return true;
  });
}

bool RegistryWriteInteger(TRegRoot root, const std::string& key, const std::string& name, uint32_t value) {
  // Stored as decimal text, which RegistryReadInteger reads back.
  return RegistryWriteString(root, key, name, std::to_string(value));
}

bool RegistryDeleteValue(TRegRoot root, const std::string& key, const std::string& name) {
  const std::string section = NormalKey(key);
  // The first check avoids taking the lock and creating the folder for a value that does not
  // exist; the check is repeated under the lock because the store may have changed in between.
  if (!RegistryValueExists(root, section, name)) return false;
  return ModifyStore(root, [&](TMemIniFile& ini) {
    if (!ini.ValueExists(section, name)) return false;
    ini.DeleteKey(section, name);
    return true;
  });
}

bool RegistryDeleteKey(TRegRoot root, const std::string& key) {
  const auto parts = KeyParts(key);
  if (parts.empty() || !RegistryKeyExists(root, key)) return false;
  return ModifyStore(root, [&](TMemIniFile& ini) {
    bool any = false;
    for (const auto& s : ini.ReadSections())
      if (IsAtOrBelow(parts, s, nullptr)) {
        // Every section at or below the key is erased, so all its subkeys go with it.
        ini.EraseSection(s);
        any = true;
      }
    return any;
  });
}

std::vector<std::string> RegistryValueNames(TRegRoot root, const std::string& key) {
  auto ini = LoadStore(root);
  if (!ini) return {};
  // Lists names from the key's own section only; subkeys are not included.
  return ini->ReadSection(NormalKey(key));
}

std::vector<std::string> RegistrySubKeys(TRegRoot root, const std::string& key) {
  std::vector<std::string> result;
  auto ini = LoadStore(root);
  if (!ini) return result;
  const auto parts = KeyParts(key);
  for (const auto& s : ini->ReadSections()) {
    std::string child;
    // Only sections strictly below the key count, and child is the first part under it. Duplicates
    // such as "A\B" and "a\C" collapse by SameText and keep the first spelling seen.
    if (!IsAtOrBelow(parts, s, &child) || child.empty()) continue;
    bool seen = false;
    for (const auto& r : result) seen = seen || SameText(r, child);
    if (!seen) result.push_back(child);
  }
  return result;
}
