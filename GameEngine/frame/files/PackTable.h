#pragma once
// The packs the program opened at start-up, by name, in opening order. Filled
// on the main thread before other threads use files and emptied after they
// stopped; lookups in between only read it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "GameEngine/frame/files/PackFileSet.h"

// The built-in pack-index key and its length (16).
const uint8_t* LoadCipherCode(size_t* length);

// Gives the key to the pack layer, then opens every pack the route library names.
void OpenPackFiles();
// Opens one pack by base name (the pack extension is appended) with its patches
// and adds it to the table; false (and the pack left out) when it cannot be opened.
bool OpenPatchFile(const std::u16string& baseName);
// Empties the table.
void ClosePacks();

// The pack of that name (ASCII letters in any case), or null.
const PackFileSet* FindPackSet(std::u16string_view name);

// The pack-file extension (".GPK"), used by OpenPatchFile.
void SetPackExtension(const std::u16string& extension);
const std::u16string& GetPackExtension();
