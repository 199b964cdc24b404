/*
 * Keeps the game's files in memory as pack name to path to bytes, in ordered maps, and adding a
 * path that is already there replaces its bytes. WritePacks turns each pack that has files into
 * one GPK file, using the loaded cipher key.
 */
#include "tools/samplegame/GameFiles.h"

#include "GameEngine/frame/files/PackTable.h"
#include "platform/core/Text.h"
#include "tools/packbuilder/PackWriter.h"

namespace samplegame {

void GameFiles::Add(const std::string& pack, const std::string& path, std::vector<uint8_t> bytes) {
    m_packs[pack][path] = std::move(bytes);
}

void GameFiles::AddAt(const std::string& virtualPath, std::vector<uint8_t> bytes) {
    const size_t slash = virtualPath.find('/');
    // Without a slash, find returns npos: the pack becomes the whole string, and npos + 1 wraps to
    // 0, so the path is the whole string too.
    Add(virtualPath.substr(0, slash), virtualPath.substr(slash + 1), std::move(bytes));
}

void GameFiles::AddText(const std::string& pack, const std::string& path, const std::string& text) {
    Add(pack, path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool GameFiles::Has(const std::string& pack, const std::string& path) const { return Find(pack, path) != nullptr; }

const std::vector<uint8_t>* GameFiles::Find(const std::string& pack, const std::string& path) const {
    auto p = m_packs.find(pack);
    if (p == m_packs.end()) return nullptr;
    auto f = p->second.find(path);
    return f == p->second.end() ? nullptr : &f->second;
}

size_t GameFiles::FileCount() const {
    size_t n = 0;
    for (const auto& [pack, files] : m_packs) n += files.size();
    return n;
}

uint64_t GameFiles::ByteCount() const {
    uint64_t n = 0;
    for (const auto& [pack, files] : m_packs)
        for (const auto& [path, bytes] : files) n += bytes.size();
    return n;
}

bool GameFiles::WritePacks(const std::string& folder, std::string* error) const {
    size_t keyLength = 0;
    // The key is loaded once and copied into each pack's writer.
    const uint8_t* key = LoadCipherCode(&keyLength);
    for (const auto& [pack, files] : m_packs) {
        if (files.empty()) continue;
        packbuilder::PackWriter writer(std::vector<uint8_t>(key, key + keyLength));
        // The map keeps the entries in name order, as the pack index wants them.
        for (const auto& [path, bytes] : files) {
            packbuilder::PackInput in;
            // Pack entry names are stored as wide strings.
            in.name = Utf8ToWide(path);
            in.data = bytes;
            in.storage = packbuilder::Storage::Auto;
            writer.Add(std::move(in));
        }
        // The first failed write stops the loop; packs already written stay on disk.
        if (!writer.Write(folder + "/" + pack + ".GPK", error)) return false;
    }
    return true;
}

}  // namespace samplegame
