#pragma once
// Writes a pack: the base file (entry data of part 0, the scrambled index and
// the two closing records) and its part files (entry data and the closing
// record). A patch pack is written the same way under its patch name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packbuilder {

// How an entry is stored: as it is, zlib-compressed ("DFLT"), or compressed
// only when that makes it smaller and the program can open it compressed.
enum class Storage { Raw, Deflate, Auto };

// Kinds of file the program streams while they play (pictures, music, movies:
// ".png", ".bmp", ".ogg", ".wmv", in any letter case). A streamed file cannot be
// compressed, so Auto keeps them raw.
bool IsStreamedKind(std::u16string_view name);

struct PackInput {
    std::u16string name;        // path inside the pack, with slashes
    std::vector<uint8_t> data;  // the file's bytes
    Storage storage = Storage::Raw;  // empty files are always stored raw, streamed kinds raw under Auto
    uint8_t prefixLength = 0;   // leading stored bytes kept in the index (clamped to the stored size)
    uint16_t part = 0;          // 0 = base file, 1..15 = part files
    uint32_t attribute = 0;
};

// The bytes of a base file: the data of part 0, the unpacked index packed and
// scrambled with the key, and the two closing records. Empty when the index
// cannot be compressed.
std::vector<uint8_t> BaseFileBytes(std::vector<uint8_t> data, const std::vector<uint8_t>& unpackedIndex,
                                   const std::vector<uint8_t>& key);

class PackWriter {
public:
    // The index key (16 bytes as the program carries it; empty = unscrambled).
    explicit PackWriter(std::vector<uint8_t> key);

    void Add(PackInput input);
    // Writes `basePath` and, for every part that holds data, basePath + the part
    // number as one upper-case hexadecimal digit. False with a message on error.
    bool Write(const std::string& basePath, std::string* error) const;

private:
    std::vector<uint8_t> m_key;
    std::vector<PackInput> m_inputs;
};

}  // namespace packbuilder
