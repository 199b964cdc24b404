#pragma once
// A throw-away game folder for file-system tests: a temporary program folder
// with a "Packs" folder and a second pack folder, the file system pointed at
// them, and helpers to write loose files and packs (made by the pack builder's
// writer with the program's key).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packbuilder/PackWriter.h"

class GameFolder {
public:
    GameFolder();
    ~GameFolder();

    const std::string& Root() const { return m_root; }
    std::string Local() const { return m_root + "/Packs/"; }
    std::string Second() const { return m_root + "/CD/"; }

    // Writes a file (creating its folders) below the program folder.
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // Writes a pack base file (and its parts) at this path below the program folder.
    void WritePack(const std::string& relative, const std::vector<packbuilder::PackInput>& inputs) const;

    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // Deterministic pseudo-random bytes.
    static std::vector<uint8_t> Noise(size_t n, uint32_t seed);
    // Compressible text of n bytes.
    static std::vector<uint8_t> Text(size_t n, uint32_t seed);

private:
    std::string m_root;
};

packbuilder::PackInput Entry(const std::u16string& name, std::vector<uint8_t> data,
                             packbuilder::Storage storage = packbuilder::Storage::Raw, uint8_t prefix = 0,
                             uint16_t part = 0);
