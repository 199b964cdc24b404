#pragma once
// The sample game's files, gathered in memory by pack and written out as packs
// with the pack builder and the program's own pack key.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace samplegame {

class GameFiles {
public:
    // Adds (or replaces) the file "<pack>/<path>"; path uses forward slashes.
    void Add(const std::string& pack, const std::string& path, std::vector<uint8_t> bytes);
    // Adds the file at a virtual path, "<pack>/<path>": the pack is the part
    // before the first slash.
    void AddAt(const std::string& virtualPath, std::vector<uint8_t> bytes);
    void AddText(const std::string& pack, const std::string& path, const std::string& text);

    bool Has(const std::string& pack, const std::string& path) const;
    const std::vector<uint8_t>* Find(const std::string& pack, const std::string& path) const;
    // Every file, by pack and path inside it.
    const std::map<std::string, std::map<std::string, std::vector<uint8_t>>>& Packs() const { return m_packs; }
    size_t FileCount() const;
    uint64_t ByteCount() const;

    // Writes <folder>/<pack>.GPK for every pack that holds files. Text-like files
    // (settings, scripts, click maps, font data) are compressed; pictures, sounds
    // and movies, already compressed, are stored as they are.
    bool WritePacks(const std::string& folder, std::string* error) const;

private:
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> m_packs;
};

}  // namespace samplegame
