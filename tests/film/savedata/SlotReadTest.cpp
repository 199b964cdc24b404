// A slot file loads from disk exactly as its image reads from memory: the same
// slots load, the same damaged, cut or oversized ones are refused, and a
// loaded slot saves again to the same image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/data/BinaryArchive.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/film/savedata/SaveTestSupport.h"

using namespace FILM;
using namespace FILM::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class SlotReadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.root.empty()); }

    static SaveSettings SlotNames() { return Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"); }

    // A play with a script change, route points and picks, saved in slot 3.
    Bytes SavedSlot() {
        Start start(SlotNames());
        FakeEngine& e = start.engine;
        for (int i = 0; i < 5; ++i) {
            FakeEngine::Set(e.game.Get(), u"SCENE", i);
            e.backLog.AddRoutePoint(u"s01_00" + Utf8ToWide(std::to_string(i)), u"SP10" + Utf8ToWide(std::to_string(i)),
                                    e.game.Get());
        }
        e.backLog.SetSelectRecord(u"s01_002", 1);
        e.backLog.AddScriptChange(u"s01_004", 1.0f, e.game.Get());
        e.currentName = u"s01_004";
        EXPECT_EQ(start.saves.SaveGame(3, u"2026/12/24", u"01", u"note"), 1);
        return FileBytes();
    }

    Bytes FileBytes() {
        std::ifstream in(root / "Save" / "save003.dat", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteSlot(const Bytes& bytes) {
        std::ofstream(root / "Save" / "save003.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // What the back log makes of the bytes read from memory: whether it takes
    // them, and the image it then saves.
    static bool ReadFromMemory(const Bytes& bytes, Bytes* image) {
        FakeEngine engine;
        SaveData saves{&engine, &engine.backLog, engine.game.Get(), engine.system.Get()};
        engine.saves = &saves;
        IFaceHolder<MemoryStream> in(new MemoryStream(bytes));
        if (!engine.backLog.Read(in.Get())) return false;
        *image = Image(engine.backLog);
        return true;
    }
    // The same through a load of slot 3 from disk.
    bool LoadFromDisk(Bytes* image) {
        Start start(SlotNames());
        if (start.saves.LoadGame(3) != 1) return false;
        *image = Image(start.engine.backLog);
        return true;
    }
    static Bytes Image(const BackLog& log) {
        IFaceHolder<MemoryStream> out(new MemoryStream());
        EXPECT_TRUE(log.Write(out.Get()));
        return out->Bytes();
    }

    SaveFolder folder;
    const fs::path& root = folder.root;
};

TEST_F(SlotReadTest, EveryCutOfASlotLoadsFromDiskAsItsImageReads) {
    const Bytes slot = SavedSlot();
    ASSERT_GT(slot.size(), 100u);
    int loaded = 0;
    for (size_t cut = 0; cut <= slot.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << slot.size());
        const Bytes bytes(slot.begin(), slot.begin() + long(cut));
        WriteSlot(bytes);
        Bytes fromMemory, fromDisk;
        const bool takes = ReadFromMemory(bytes, &fromMemory);
        ASSERT_EQ(LoadFromDisk(&fromDisk), takes);
        if (takes) {
            EXPECT_EQ(fromDisk, fromMemory);
            ++loaded;
        }
    }
    // Only cuts inside the caption block behind the image's end still load.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(size_t(loaded), slot.size() / 4);
}

TEST_F(SlotReadTest, DamagedAndOversizedSlotsAreRefusedAsTheirImagesAre) {
    const Bytes slot = SavedSlot();
    // The magic, one record and the end.
    auto withRecord = [](const Bytes& record) {
        Bytes b(record.size() + 5, 0);
        const char magic[] = "SLog";
        std::copy(magic, magic + 4, b.begin());
        std::copy(record.begin(), record.end(), b.begin() + 4);
        return b;
    };
    // A select record whose script name is as long as a name may not be.
    Bytes longName = {4};
    uint8_t length[BinaryArchive::kMaxVarIntBytes];
    const size_t lengthBytes = BinaryArchive::EncodeVarInt(1024, length);
    longName.insert(longName.end(), length, length + lengthBytes);
    for (int i = 0; i < 1024; ++i) longName.insert(longName.end(), {uint8_t('a' ^ (i & 0xFF)), uint8_t(i >> 8)});
    longName.push_back(1);
    Bytes badMagic = slot;
    badMagic[0] = 's';
    Bytes junkAfter = slot;
    junkAfter.insert(junkAfter.end(), 5000, 0xEE);
    struct Case {
        const char* what;
        Bytes bytes;
        bool loads;
    } cases[] = {
        {"the slot as saved", slot, true},
        {"junk after the slot", junkAfter, true},
        {"an empty file", {}, false},
        {"a wrong magic", badMagic, false},
        {"a message record", withRecord({2}), false},
        {"an unknown record", withRecord({9}), false},
        {"a name over its limit", withRecord(longName), false},
        {"a negative string length", withRecord({4, 0x40}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSlot(c.bytes);
        Bytes fromMemory, fromDisk;
        EXPECT_EQ(ReadFromMemory(c.bytes, &fromMemory), c.loads);
        EXPECT_EQ(LoadFromDisk(&fromDisk), c.loads);
        EXPECT_EQ(fromDisk, fromMemory);
    }
}

}  // namespace
