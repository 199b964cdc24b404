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
// What the program leaves out of a readable index (refused entries, an index
// cut inside an entry) goes to *leftOut, one line each, naming the pack.
bool ReadPackEntries(const std::string& packPath, const std::vector<uint8_t>& key,
                     std::vector<PACKFILE::PackFileIndex>* entries, std::string* error,
                     std::vector<std::string>* leftOut = nullptr);
// The bytes of one entry as the program delivers them: unpacked, or, for a
// "DFLT" entry that the program reads raw (its data does not inflate to its
// unpacked size, or that size is 0), as stored, with *rawNote saying so.
bool ReadPackEntry(const PACKFILE::PackFileIndex& entry, std::vector<uint8_t>* data, std::string* error,
                   std::string* rawNote = nullptr);

// One line per entry: name, part, offset, stored size, storage, unpacked size,
// prefix length, attribute; control characters and backslashes in names are
// escaped (platform/core/EscapedText.h). False when the index left entries
// out, with one line per entry (or cut) in *error, after the listing of the
// others.
bool ListPack(const std::string& packPath, const std::vector<uint8_t>& key, std::ostream& out, std::string* error);
// Writes the entries below the folder as the program sees them, after checking
// the whole index:
// - of entries that are one name to the program (its lookup reads '\' as '/'
//   and upper-cases every small letter, not only a-z), the one the program
//   opens (the first stored under the name it looks up whose part file is
//   there; when it opens none, the first whose part file is there); the others
//   are skipped with a note naming the one written;
// - a name is written as the file system resolves it (at '/' and '\', without
//   empty and "." parts); entries that would land on one file, or on a file and
//   inside a folder of that path, are all refused, so none replaces another;
// - a name holding a control character (NUL included) or half of a UTF-16
//   pair, a rooted one, one that climbs out with "..", or one naming no file is
//   refused;
// - an entry the program never finds by name (one holding a backslash or a
//   small letter outside a-z) is written with a note;
// - a "DFLT" entry the program reads raw is written as stored, with a note;
// - nothing is written through a link in the folder: an entry whose file or
//   any of whose folders is a symbolic link there, or whose file is a hard
//   link or no regular file, is refused.
// An entry that cannot be extracted (refused, left out of the index, a missing
// part file, damaged data) is reported and the others are still written; false
// when any was reported, with one line per problem in *error.
bool ExtractPack(const std::string& packPath, const std::string& folder, const std::vector<uint8_t>& key,
                 std::string* error, std::vector<std::string>* notes = nullptr);

}  // namespace packbuilder
