#pragma once
// The pack index as stored at the end of a pack's base file: a blob of L bytes,
// scrambled with the 16-byte pack-index key, holding the unpacked size U and a
// zlib stream that unpacks to exactly U bytes of entries. Shared by the program's
// reader and the pack builder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GameEngine/frame/files/FourCC.h"

namespace PACKFILE {

// One entry of the index, as stored.
struct IndexEntry {
    std::u16string name;     // path inside the pack, with slashes
    uint32_t attribute = 0;
    uint16_t part = 0;       // 0 = base file, 1..15 = part files
    uint32_t offset = 0;     // where the stored data after the prefix begins
    uint32_t storedSize = 0; // size of the stored form, prefix included
    FourCC compression;      // "DFLT" or none
    uint32_t unpackedSize = 0;
    std::vector<uint8_t> prefix;  // the first bytes of the stored form (at most 255)
};

inline constexpr int kMaxPart = 15;
inline constexpr size_t kMaxPrefix = 255;
inline constexpr size_t kMaxNameUnits = 0xFFFF;
// zlib never expands more than about 1032 to 1; anything claiming more is damaged.
inline constexpr uint64_t kMaxInflateRatio = 1032;

// Folds a stored name: 'a'..'z' become 'A'..'Z', nothing else changes.
std::u16string FoldStoredName(std::u16string_view name);
// Upper-cases a looked-up name the way the lookup always has: every lower-case
// letter the character tables know, not only ASCII (so a stored name that keeps
// a non-ASCII small letter is never found).
std::u16string UpperCaseLookupName(std::u16string_view name);
// 16-bit hash key: (sum of the units, to 16 bits) * 16 + length, to 16 bits.
uint16_t HashFileName(std::u16string_view name);

// XORs every byte i with key[i % keyLength] (no change without a key).
void ScrambleIndex(uint8_t* data, size_t size, const uint8_t* key, size_t keyLength);

// The unpacked index: every entry, then the end entry (name length 0).
std::vector<uint8_t> EncodeIndexEntries(const std::vector<IndexEntry>& entries);

// What reading one entry of the unpacked index found.
enum class EntryRead {
    End,      // the end entry, or the end of the data: nothing more to read
    Entry,    // *out holds the entry
    Refused,  // the entry was read whole, but its fields contradict each other;
              // *out holds it as stored, and pos is behind it
    Cut,      // the entry runs past the data (a cut entry, a name longer than
              // what is left); nothing after it can be read
};

// Reads one entry at `pos` of the unpacked index. When it is refused, *reason
// (if given) says why, in words for a trace line.
EntryRead DecodeIndexEntry(const uint8_t* data, size_t size, size_t& pos, IndexEntry* out,
                           const char16_t** reason = nullptr);

// The stored blob: U, then the zlib stream, scrambled with the key.
std::vector<uint8_t> PackIndexBlob(const std::vector<uint8_t>& unpacked, const uint8_t* key, size_t keyLength);
// Unscrambles and inflates a blob; raises PackFileException unless it inflates to
// exactly its announced size. Memory grows only with what actually inflates.
std::vector<uint8_t> UnpackIndexBlob(std::vector<uint8_t> blob, const uint8_t* key, size_t keyLength);

}  // namespace PACKFILE
