#pragma once
// Listing and extracting a pack through the program's own pack reader.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "GameEngine/frame/files/FileIndex.h"

namespace packbuilder {

// Every entry of the pack (base file path; its parts lie beside it), with the
// part path resolved. False with a message when it is no pack or damaged.
bool ReadPackEntries(const std::string& packPath, const std::vector<uint8_t>& key,
                     std::vector<PACKFILE::PackFileIndex>* entries, std::string* error);
// The unpacked bytes of one entry, read as the program reads it.
bool ReadPackEntry(const PACKFILE::PackFileIndex& entry, std::vector<uint8_t>* data, std::string* error);

// One line per entry: name, part, offset, stored size, storage, unpacked size,
// prefix length, attribute.
bool ListPack(const std::string& packPath, const std::vector<uint8_t>& key, std::ostream& out, std::string* error);
// Writes the entries below the folder under their stored names, as the program
// sees them: of entries whose names differ only in letter case, the one the
// program opens (the first whose part file is there); the others are skipped
// with a note. An entry that cannot be extracted (a missing part file, a
// damaged entry, a name that is rooted or climbs out with "..") is reported and
// the others are still written; false when any was reported, with one line per
// entry in *error.
bool ExtractPack(const std::string& packPath, const std::string& folder, const std::vector<uint8_t>& key,
                 std::string* error, std::vector<std::string>* notes = nullptr);

}  // namespace packbuilder
