// The generator writes a folder of packs; the program opens every one of them
// and reads every entry through its own file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "GameEngine/frame/files/PackTable.h"
#include "common/PlotweaveExports.h"
#include "tests/tools/samplegame/SampleGameFolder.h"
#include "tools/packbuilder/PackListing.h"

namespace fs = std::filesystem;
using namespace sampletest;

TEST(SamplePacksTest, EveryPackOpensAndEveryEntryReadsBackThroughTheFileSystem) {
    ASSERT_FALSE(GameFolder().empty()) << Error();
    OpenSamplePacks();
    size_t keyLength = 0;
    const uint8_t* key = LoadCipherCode(&keyLength);
    const std::vector<uint8_t> keyBytes(key, key + keyLength);

    // Every pack written carries a name the route library hands the program.
    std::set<std::string> known;
    for (int i = 0; i < GetPackMax(); ++i) {
        const std::u16string name = GetPackFile(i);
        known.insert(std::string(name.begin(), name.end()));
    }
    uint64_t total = 0;
    size_t packs = 0, entries = 0;
    for (const auto& file : fs::directory_iterator(fs::path(GameFolder()) / "Packs")) {
        const std::string packName = file.path().stem().string();
        ASSERT_EQ(file.path().extension(), ".GPK") << file.path();
        EXPECT_TRUE(known.count(packName)) << packName << " is not a pack the program opens";
        EXPECT_NE(FindPackSet(Widen(packName)), nullptr) << packName;
        total += fs::file_size(file.path());
        ++packs;

        std::vector<PACKFILE::PackFileIndex> index;
        std::string error;
        ASSERT_TRUE(packbuilder::ReadPackEntries(file.path().string(), keyBytes, &index, &error)) << error;
        for (const auto& entry : index) {
            std::vector<uint8_t> stored, read;
            std::string rawNote;
            ASSERT_TRUE(packbuilder::ReadPackEntry(entry, &stored, &error, &rawNote)) << error;
            EXPECT_EQ(rawNote, "") << "every compressed entry inflates";
            const std::u16string path = Widen(packName) + u"/" + std::u16string(entry.GetStoredName());
            ASSERT_TRUE(ReadGameFile(path, &read)) << std::string(path.begin(), path.end());
            EXPECT_EQ(read, stored) << std::string(path.begin(), path.end());
            ++entries;
        }
    }
    EXPECT_GE(packs, 20u);  // Ini, System, Script, SysSe, BGM, Movie00, six each of Event, Se and Voice
    EXPECT_GT(entries, 3000u);
    EXPECT_LT(total, 40ull << 20) << "the sample should stay modest in size";
}
