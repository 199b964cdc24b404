/*
 * Implements GameFolder: the constructor makes a temporary program folder with its two pack
 * folders, points the file system and the pack index key at them, and the destructor closes packs
 * before deleting the folder. The writers place loose files and packs below the root, and Noise
 * and Text make repeatable test data.
 */
#include "tests/frame/files/GameFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"

namespace fs = std::filesystem;

GameFolder::GameFolder() {
    std::string pattern = (fs::temp_directory_path() / "ml_files_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so on success the pattern holds the new folder's name.
    m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(Local());
    fs::create_directories(Second());
    SetModuleDirectory(Utf8ToWide(m_root));
    SetStartDirectory(Utf8ToWide(m_root));
    ConfigureFileSystem({u".GPK", Utf8ToWide(Local()), Utf8ToWide(Second()), false});
    size_t n = 0;
    const uint8_t* key = LoadCipherCode(&n);
    PackGroup::SetIndexKey(key, n);
}

GameFolder::~GameFolder() {
    // Packs are closed before their files are removed; the error_code keeps a failed removal from
    // throwing out of the destructor.
    ClosePacks();
    std::error_code ec;
    if (!m_root.empty()) fs::remove_all(m_root, ec);
}

void GameFolder::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    fs::path p = fs::path(m_root) / relative;
    fs::create_directories(p.parent_path());
    // trunc makes a rewrite of the same path drop any longer earlier contents.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void GameFolder::WritePack(const std::string& relative, const std::vector<packbuilder::PackInput>& inputs) const {
    packbuilder::PackWriter w({std::begin(resources::kCipherCode), std::end(resources::kCipherCode)});
    for (const auto& in : inputs) w.Add(in);
    std::string error;
    fs::path p = fs::path(m_root) / relative;
    fs::create_directories(p.parent_path());
    // Inside a void function, ASSERT_TRUE fails the test and returns here, printing the writer's
    // error.
    ASSERT_TRUE(w.Write(p.string(), &error)) << error;
}

std::vector<uint8_t> GameFolder::Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    // A seed of 0 starts the xorshift at 1 instead of 0, since a zero state would stay zero.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return v;
}

std::vector<uint8_t> GameFolder::Text(size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "rain ", "over ", "harbour ", "lights ", "\r\n", "[PrintText]=\"", "\" "};
    std::vector<uint8_t> v;
    uint32_t x = seed + 7;
    while (v.size() < n) {
        // A linear congruential step; bits 16 and up choose one of the eight pieces, and the last
        // piece is cut so exactly n bytes result.
        x = x * 1103515245u + 12345u;
        const char* w = words[(x >> 16) % 8];
        while (*w && v.size() < n) v.push_back(uint8_t(*w++));
    }
    return v;
}

packbuilder::PackInput Entry(const std::u16string& name, std::vector<uint8_t> data, packbuilder::Storage storage,
                             uint8_t prefix, uint16_t part) {
    packbuilder::PackInput in;
    in.name = name;
    in.data = std::move(data);
    in.storage = storage;
    in.prefixLength = prefix;
    in.part = part;
    return in;
}
