#pragma once
// The file-backed store under the registry layer. Each key is a folder below
// the store's root (one folder per root key), named after the key with ASCII
// letters folded to lower case (key names ignore case) and every other byte
// outside [a-z0-9 _-] written as %XX, so no key name can leave the store. The
// values of a key live in the file ".values" of its folder:
//
//   "MLRG" u32 version (1), then per value: u32 type (1 text, 4 number),
//   u32 name length, name bytes (system code page), u32 data length, data.
//   All numbers little-endian.
//
// Value names ignore ASCII case too. Every change rewrites the file atomically.
// A values file that cannot be read or parsed is named once and moved aside
// under a kept name of its own (".values.damaged", then ".values.damaged-2",
// ..., see KeptCopy.h); the key then reads as having no values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/frame/registry/IRegistory.h"

constexpr uint32_t kRegValueText = 1;
constexpr uint32_t kRegValueNumber = 4;

struct RegistryValue {
    uint32_t type = 0;
    std::string name;
    std::string data;
};

// The store's root folder (host form): the override when set, else
// $XDG_CONFIG_HOME/meridalune/registry, else ~/.config/meridalune/registry.
std::string RegistryStoreRoot();
// Points the store elsewhere (empty restores the default); tests use a temp dir.
void SetRegistryStoreRoot(std::string root);

// The folder of a key path ("Software\Tessaly") below a root; empty when the
// path cannot name a key.
std::string RegistryKeyFolder(RegistryRoot root, std::u16string_view path);
// The folder of a sub-key of an open key's folder.
std::string RegistrySubKeyFolder(const std::string& folder, std::u16string_view subKey);

bool RegistryKeyExists(const std::string& folder);
// Creates the key and its missing parents.
bool RegistryCreateKey(const std::string& folder);
// Removes a key that has no sub-keys.
bool RegistryDeleteKey(const std::string& folder);
// Removes the temporary files that interrupted rewrites of the key's values
// left in its folder; returns how many went.
int RegistryRemoveStaleFiles(const std::string& folder);

// The values file's contents; nothing when it is malformed.
std::optional<std::vector<RegistryValue>> ParseRegistryValues(std::string_view bytes);
std::string SerializeRegistryValues(const std::vector<RegistryValue>& values);

// Reads one value; nothing when it is not there.
std::optional<RegistryValue> RegistryReadValue(const std::string& folder, std::string_view name);
// Adds or replaces one value.
bool RegistryWriteValue(const std::string& folder, const RegistryValue& value);
