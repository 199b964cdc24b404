/*
 * Prepares the game folder the layer tests load from. The constructor gives PackGroup its index
 * key before any pack opens; writes go through objtest::LooseFiles; WritePack builds
 * Packs/<base>.GPK and opens it as a patch file, and the destructor closes the packs.
 */
#include "LayerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace layertest {

GameFiles::GameFiles() {
    size_t n = 0;
    const uint8_t* key = LoadCipherCode(&n);
    PackGroup::SetIndexKey(key, n);
}

GameFiles::~GameFiles() { ClosePacks(); }

void GameFiles::Write(const std::string& relative, const std::string& bytes) const {
    m_files.Write(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void GameFiles::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    m_files.Write(relative, bytes);
}

bool GameFiles::WritePack(const std::u16string& base,
                          const std::vector<std::pair<std::u16string, std::string>>& files) {
    // The writer is keyed with the bytes of resources::kCipherCode.
    packbuilder::PackWriter writer({std::begin(resources::kCipherCode), std::end(resources::kCipherCode)});
    for (const auto& [name, bytes] : files) {
        packbuilder::PackInput in;
        in.name = name;
        in.data.assign(bytes.begin(), bytes.end());
        writer.Add(std::move(in));
    }
    std::string error;
    const std::string path = m_files.Root() + "/Packs/" + WideToUtf8(base) + ".GPK";
    // A failed write becomes a non-fatal gtest failure with the writer's message; returning false
    // lets the caller's ASSERT stop the test.
    if (!writer.Write(path, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    // The extension is made to match the .GPK just written before base is opened.
    SetPackExtension(u".GPK");
    return OpenPatchFile(base);
}

}  // namespace layertest
