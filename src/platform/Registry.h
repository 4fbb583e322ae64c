#pragma once
// Registry keys and values kept in INI files: one store for the current user
// ($XDG_CONFIG_HOME/Arcavo6/registry.ini), one for the machine
// ($ARCAVO_SYSCONFDIR/registry.ini, default /etc/Arcavo6). A key path such as
// "Software\Arcavo6" is a section name; key and value names compare without
// regard to case. Integers are stored as decimal text; string values with
// blanks at either end or a leading double quote are stored in double quotes.
//
// Reads of a missing store, key or value give the default. Writes return
// false when the store cannot be saved or the name or value cannot be held
// by an INI line (empty name, '=', line breaks, leading '[' or ';').
#include <cstdint>
#include <string>
#include <vector>

enum class TRegRoot { CurrentUser, LocalMachine };

std::string RegistryStorePath(TRegRoot root);

bool RegistryKeyExists(TRegRoot root, const std::string& key);
bool RegistryValueExists(TRegRoot root, const std::string& key, const std::string& name);
std::string RegistryReadString(TRegRoot root, const std::string& key, const std::string& name,
                               const std::string& def = "");
// Decimal or 0x-hexadecimal text in the range of a DWORD; def otherwise.
uint32_t RegistryReadInteger(TRegRoot root, const std::string& key, const std::string& name, uint32_t def);

bool RegistryWriteString(TRegRoot root, const std::string& key, const std::string& name, const std::string& value);
bool RegistryWriteInteger(TRegRoot root, const std::string& key, const std::string& name, uint32_t value);
// False when the value did not exist or the store could not be saved.
bool RegistryDeleteValue(TRegRoot root, const std::string& key, const std::string& name);
// Removes the key with all its subkeys; false when none existed or the store
// could not be saved.
bool RegistryDeleteKey(TRegRoot root, const std::string& key);

std::vector<std::string> RegistryValueNames(TRegRoot root, const std::string& key);
// Names of the direct subkeys (one level, no path), in store order.
std::vector<std::string> RegistrySubKeys(TRegRoot root, const std::string& key);
