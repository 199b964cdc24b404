/*
 * Exercises SaveData through a fixture that wires it to a FakeEngine, its back log and its game
 * and system flag sets, inside a temporary SaveFolder whose root plays the program folder. Tests
 * set up play state with Play(), call SaveGame, LoadGame, GetSaveInfo, LoadFlags, SaveFlags and
 * the route and replay helpers, and compare files on disk byte for byte against images made by
 * BackLog::Write and FlagsHash::Save. Several tests build a fresh Start object to act as the next
 * program start, reading the files the fixture's instance left behind. Failures are checked
 * through captured stderr, the QuietBoxes message list and an AtomicFile step hook that makes one
 * chosen step of a file replacement fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/IBackLogHost.h"
#include "GameEngine/film/data/MemoryStream.h"
#include "GameEngine/film/savedata/SaveData.h"
#include "GameEngine/frame/system/AtomicFile.h"
#include "GameEngine/frame/system/KeptCopy.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/system/ProblemReport.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/film/savedata/SaveTestSupport.h"

using namespace FILM;
using namespace FILM::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// How often what occurs in text.
size_t Count(const std::string& text, const std::string& what) {
    // Counts occurrences by searching again from one past each hit.
    size_t n = 0;
    // Because each search restarts one character after the last hit, overlapping occurrences
    // count: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each test gets its own folder, fake engine and SaveData. Members are built in declaration order,
// so saves is built after engine and can take pointers to its back log and flag sets.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "/" names the program's folder, where saved data lives.
        ASSERT_FALSE(folder.root.empty());
        // Links the fake engine back to this SaveData before any test code calls into it.
        engine.saves = &saves;
        // Slot files take a three-digit slot number and captions a two-digit one. Both formats are
        // filled with the slot index, as SlotNamesFollowTheFormats checks.
        saves.Configure(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
    }

    // Reads the whole file as raw bytes. A missing file gives an empty vector because the stream
    // fails at once.
    Bytes FileBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes the back log to memory so a test can compare it with a slot file's leading bytes.
    // EXPECT is used rather than ASSERT because ASSERT cannot return from a function that returns
    // a value.
    Bytes Image(const BackLog& log) {
        IFaceHolder<MemoryStream> out(new MemoryStream());
        EXPECT_TRUE(log.Write(out.Get()));
        return out->Bytes();
    }
    // Image of a flag set, the same bytes SaveFlags is expected to write to the flag file.
    Bytes FlagImage(FlagsHash* flags) {
        IFaceHolder<MemoryStream> out(new MemoryStream());
        EXPECT_TRUE(flags->Save(out.Get()));
        return out->Bytes();
    }
    // A play in progress: script s02_006 with its flags, two route points and a pick.
    void Play() {
        // Route points hold the game flags as they are when added, so each SCENE value is set
        // before the point that should keep it. SP104 keeps SCENE 3, SP201 keeps SCENE 5, and the
        // last value, 6, is held by the script change record.
        FakeEngine::Set(engine.game.Get(), u"ROUTE", 2);
        FakeEngine::Set(engine.game.Get(), u"SCENE", 3);
        engine.backLog.AddRoutePoint(u"s01_004", u"SP104", engine.game.Get());
        FakeEngine::Set(engine.game.Get(), u"SCENE", 5);
        engine.backLog.AddRoutePoint(u"s02_001", u"SP201", engine.game.Get());
        FakeEngine::Set(engine.game.Get(), u"SCENE", 6);
        // Records that choice 1 was taken at s02_005. Loads and replays are expected to put this
        // record back.
        engine.backLog.SetSelectRecord(u"s02_005", 1);
        engine.backLog.AddScriptChange(u"s02_006", 1.0f, engine.game.Get());
        engine.currentName = u"s02_006";
    }

    // Declared before saves so it is constructed first. root and boxes are references into it.
    SaveFolder folder;
    const fs::path& root = folder.root;
    QuietBoxes& boxes = folder.boxes;
    FakeEngine engine;
    SaveData saves{&engine, &engine.backLog, engine.game.Get(), engine.system.Get()};
};

TEST_F(SaveDataTest, SlotNamesFollowTheFormats) {
    EXPECT_EQ(saves.SlotFilePath(7), u"/Save/save007.dat");
    EXPECT_EQ(saves.CaptionFlagName(7), u"SaveCaption07");
    EXPECT_EQ(saves.CommentFlagName(7), u"SaveCaption07_Sub");
    EXPECT_EQ(saves.SlotFilePath(99), u"/Save/save099.dat");
    // 10 pages of 10 slots: nothing outside 0..99.
    EXPECT_EQ(saves.SlotFilePath(100), u"");
    EXPECT_EQ(saves.SlotFilePath(-1), u"");
    // Out-of-range slots are refused before any file is touched: no save, no info, no load, and no
    // flag file is created.
    EXPECT_EQ(saves.SaveGame(100, u"d", u"01", u""), 0);
    EXPECT_EQ(saves.GetSaveInfo(-1, nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(saves.LoadGame(100), 0);
    EXPECT_FALSE(fs::exists(root / "Save" / "flags.dat"));
}

TEST_F(SaveDataTest, SaveWritesSlotFileCaptionAndFlagFile) {
    Play();
    // A system flag set before the save. The flag file written afterwards must equal the live
    // system flags image, this flag included.
    FakeEngine::Set(engine.system.Get(), u"s01_004", -1);
    ASSERT_EQ(saves.SaveGame(7, u"12/24/2026", u"01", u"before the gate"), 1);

    // The slot file is the back-log image followed by the slot's own caption.
    const Bytes image = Image(engine.backLog), slot = FileBytes(root / "Save" / "save007.dat");
    ASSERT_GT(slot.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), slot.begin()));
    // The caption flag holds the date text directly followed by the chapter text, with no
    // separator. The comment goes in a flag named with _Sub appended.
    EXPECT_EQ(FakeEngine::GetString(engine.system.Get(), u"SaveCaption07"), u"12/24/202601");
    EXPECT_EQ(FakeEngine::GetString(engine.system.Get(), u"SaveCaption07_Sub"), u"before the gate");
    // The flag file is the image of the system flags, nothing before or after.
    EXPECT_EQ(FileBytes(root / "Save" / "flags.dat"), FlagImage(engine.system.Get()));
    // No temporary files are left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Save"), fs::directory_iterator()), 2);
}

TEST_F(SaveDataTest, SlotInformationSplitsTheCaption) {
    Play();
    ASSERT_EQ(saves.SaveGame(7, u"12/24/2026", u"01", u"note"), 1);
    char16_t date[32], chapter[8], comment[32];
    // GetSaveInfo splits the stored caption back into its parts and fills each buffer given.
    ASSERT_EQ(saves.GetSaveInfo(7, date, 32, chapter, 8, comment, 32), 1);
    EXPECT_EQ(std::u16string(date), u"12/24/2026");
    EXPECT_EQ(std::u16string(chapter), u"01");
    EXPECT_EQ(std::u16string(comment), u"note");

    // Japanese mode: the last three characters are the chapter.
    engine.english = false;
    // The chapter argument here is three characters long, matching the rule above.
    ASSERT_EQ(saves.SaveGame(8, u"2026\u5e7412\u670824\u65e5", u"\u7b2c1\u8a71", u""), 1);
    ASSERT_EQ(saves.GetSaveInfo(8, date, 32, chapter, 8, comment, 32), 1);
    EXPECT_EQ(std::u16string(date), u"2026\u5e7412\u670824\u65e5");
    EXPECT_EQ(std::u16string(chapter), u"\u7b2c1\u8a71");
    EXPECT_EQ(std::u16string(comment), u"");

    // A caption too short to hold a date: it is all chapter.
    FlagBase* shortCaption = engine.system->Get(u"SaveCaption08");
    shortCaption->SetString(u"\u7b2c1");
    // Each Get in these tests is paired with a Release once the flag is set.
    shortCaption->Release();
    ASSERT_EQ(saves.GetSaveInfo(8, date, 32, chapter, 8, comment, 32), 1);
    EXPECT_EQ(std::u16string(date), u"");
    EXPECT_EQ(std::u16string(chapter), u"\u7b2c1");

    // A text is copied only when it is shorter than its buffer.
    engine.english = true;
    // The English date text for slot 7 is ten characters, so with its terminator it needs eleven
    // places. A ten-place buffer is too small and must stay untouched, which the '#' fill shows at
    // both ends.
    char16_t tight[10];
    std::fill(std::begin(tight), std::end(tight), u'#');
    ASSERT_EQ(saves.GetSaveInfo(7, tight, 10, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(tight[0], u'#');
    EXPECT_EQ(tight[9], u'#');
}

TEST_F(SaveDataTest, EmptySlots) {
    // Prefilled so the test can see that refused calls leave the buffer alone.
    char16_t date[32] = u"keep";
    // No file.
    EXPECT_EQ(saves.GetSaveInfo(3, date, 32, nullptr, 0, nullptr, 0), 0);
    // A file without a caption (the flag file was lost).
    Play();
    ASSERT_EQ(saves.SaveGame(3, u"12/24/2026", u"01", u""), 1);
    FakeEngine::Set(engine.system.Get(), u"SaveCaption03", 0);
    // Clearing the system flags drops the caption while the slot file stays on disk.
    engine.system->Clear();
    EXPECT_EQ(saves.GetSaveInfo(3, date, 32, nullptr, 0, nullptr, 0), 0);
    // A caption without a file.
    fs::remove(root / "Save" / "save003.dat");
    // Puts a caption back by hand after the file was deleted. A caption alone does not make a
    // listed slot.
    FlagBase* f = engine.system->Get(u"SaveCaption03");
    f->SetString(u"12/24/202601");
    f->Release();
    EXPECT_EQ(saves.GetSaveInfo(3, date, 32, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(std::u16string(date), u"keep");
}

TEST_F(SaveDataTest, LoadRestoresThePlay) {
    Play();
    ASSERT_EQ(saves.SaveGame(12, u"12/24/2026", u"02", u""), 1);
    // Back-log image at save time, compared at the end to prove the load rebuilt the same log.
    const Bytes saved = Image(engine.backLog);

    // Play on somewhere else, then load.
    FakeEngine::Set(engine.game.Get(), u"SCENE", 40);
    FakeEngine::Set(engine.game.Get(), u"Stray", 1);
    engine.backLog.Clear();
    engine.calls.clear();
    ASSERT_EQ(saves.LoadGame(12), 1);

    // SCENE comes back as 6, the value held when the script change was logged, not 5 from the last
    // route point.
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"SCENE"), 6);
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"ROUTE"), 2);
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"BackSel"), -1);
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"Stray"), 0);  // the game flags were cleared first
    EXPECT_EQ(engine.currentName, u"s02_006");
    EXPECT_EQ(engine.loadStart, 1);
    EXPECT_EQ(engine.backLog.GetSelectRecord(u"s02_005"), 1);
    // The fake engine logs each call in order. A load releases the current script, loads the saved
    // one, clears the loading flag, and ends with the Wait250 entry.
    const std::vector<std::u16string> expected = {u"Release", u"Load:s02_006", u"ClearLoadingFlag", u"Wait250"};
    EXPECT_EQ(engine.calls, expected);
    // The script change came before other records, so it is logged again and
    // the back log saves exactly what was loaded.
    EXPECT_EQ(Image(engine.backLog), saved);
}

TEST_F(SaveDataTest, RefusedLoads) {
    Play();
    ASSERT_EQ(saves.SaveGame(1, u"12/24/2026", u"02", u""), 1);
    EXPECT_EQ(saves.LoadGame(2), 0);  // no file

    engine.routeVersion = 2.0f;  // the route library moved on
    EXPECT_EQ(saves.LoadGame(1), 0);
    engine.routeVersion = 1.0f;

    // The fake engine reports failure for the script load, so LoadGame returns 0.
    engine.failLoads = true;
    EXPECT_EQ(saves.LoadGame(1), 0);
    engine.failLoads = false;

    // Rewrites the slot file with only its first half, cutting the image short.
    const Bytes image = FileBytes(root / "Save" / "save001.dat");
    std::ofstream(root / "Save" / "save001.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size() / 2));
    EXPECT_EQ(saves.LoadGame(1), 0);
    // A refused load leaves BackSel at 0, unlike the -1 a successful load sets.
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"BackSel"), 0);
}

TEST_F(SaveDataTest, AFailedSaveLeavesTheOldSlotAndFlagFile) {
    Play();
    ASSERT_EQ(saves.SaveGame(4, u"12/24/2026", u"02", u"old"), 1);
    const Bytes oldSlot = FileBytes(root / "Save" / "save004.dat");
    const Bytes oldFlags = FileBytes(root / "Save" / "flags.dat");

    // An image that cannot be written whole (a name too long to read back).
    engine.backLog.AddRoutePoint(u"x", std::u16string(80, u'n'), engine.game.Get());
    // The save with the 80-character name must fail before the slot file, the flag file or the
    // caption changes.
    EXPECT_EQ(saves.SaveGame(4, u"12/25/2026", u"03", u"new"), 0);
    EXPECT_EQ(FileBytes(root / "Save" / "save004.dat"), oldSlot);
    EXPECT_EQ(FileBytes(root / "Save" / "flags.dat"), oldFlags);
    EXPECT_EQ(FakeEngine::GetString(engine.system.Get(), u"SaveCaption04"), u"12/24/202602");

    // A folder that does not exist cannot take the slot file.
    saves.Configure(Names(u"/Missing/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
    engine.backLog.Clear();
    EXPECT_EQ(saves.SaveGame(4, u"12/25/2026", u"03", u"new"), 0);
    EXPECT_EQ(FakeEngine::GetString(engine.system.Get(), u"SaveCaption04"), u"12/24/202602");
    EXPECT_EQ(FileBytes(root / "Save" / "flags.dat"), oldFlags);
}

TEST_F(SaveDataTest, AFlagFileThatCannotBeWrittenLeavesTheSlotWithItsCaption) {
    // The flag file is aimed at an absent folder while slot files stay in /Save.
    saves.Configure(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Missing/flags.dat"));
    Play();
    // Captures stderr so the report of the unwritable flag file can be checked.
    testing::internal::CaptureStderr();
    // The slot and its caption are in place; only the flag file is missing.
    EXPECT_EQ(saves.SaveGame(0, u"12/24/2026", u"01", u"kept"), 1);
    // SaveFlags alone fails and is expected to name the path on stderr.
    EXPECT_EQ(saves.SaveFlags(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/Missing/flags.dat cannot be written"), std::string::npos);

    // The next start takes the caption from the slot file.
    Start next(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
    SaveData& again = next.saves;
    testing::internal::CaptureStderr();
    ASSERT_EQ(again.LoadFlags(), 1);
    // Output is discarded. The call only ends the capture.
    testing::internal::GetCapturedStderr();
    char16_t date[32], chapter[8], comment[32];
    ASSERT_EQ(again.GetSaveInfo(0, date, 32, chapter, 8, comment, 32), 1);
    EXPECT_EQ(std::u16string(date), u"12/24/2026");
    EXPECT_EQ(std::u16string(comment), u"kept");
    EXPECT_EQ(again.LoadGame(0), 1);
}

// Captions come back from the slot files when the flag file lost them; a slot
// file whose end is damaged is named once, and costs only its own caption.
TEST_F(SaveDataTest, ASlotWhoseCaptionCannotBeReadIsNamed) {
    Play();
    ASSERT_EQ(saves.SaveGame(1, u"12/24/2026", u"01", u"one"), 1);
    ASSERT_EQ(saves.SaveGame(2, u"12/25/2026", u"02", u"two"), 1);
    // An intact slot 2 file, the source for every kind of damage below.
    const Bytes good = FileBytes(root / "Save" / "save002.dat");
    auto WriteBytes = [](const fs::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    // Each case damages slot 2's file in one way and says whether a damage report is expected.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        bool named;
    } cases[] = {
        {"garbage at the end", [&](const fs::path& p) { WriteBytes(p, Bytes(good.size(), 0xA5)); }, true},
        {"cut inside the caption", [&](const fs::path& p) { WriteBytes(p, Bytes(good.begin(), good.end() - 3)); },
         true},
        {"caption length beyond the file",
         [&](const fs::path& p) {
             Bytes b = good;
             // The case treats the two bytes eight from the end as the caption length. Setting
             // both to 0xFF makes it claim more bytes than remain.
             b[b.size() - 8] = 0xFF;
             b[b.size() - 7] = 0xFF;
             WriteBytes(p, b);
         },
         true},
        {"a folder", [&](const fs::path& p) { fs::create_directory(p); }, true},
        // A bare image without a caption block is no damage: it has no caption.
        {"no caption block", [&](const fs::path& p) { WriteBytes(p, {'S', 'L', 'o', 'g', 0}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the flag file forces the next start to take captions from the slot files.
        // remove_all also clears the folder left by the folder case.
        fs::remove(root / "Save" / "flags.dat");
        fs::remove_all(root / "Save" / "save002.dat");
        c.damage(root / "Save" / "save002.dat");
        // Resets the record of files already reported, so each case may report once.
        ForgetReportedFiles();
        Start next(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
        testing::internal::CaptureStderr();
        // LoadFlags runs twice to show the damage is reported only once per file.
        ASSERT_EQ(next.saves.LoadFlags(), 1);
        ASSERT_EQ(next.saves.LoadFlags(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "meridalune: The save slot file /Save/save002.dat is damaged; its caption cannot be "
                                 "read from it.\n";
        // Exactly one damage line and no other mention of damage, or none at all for the bare
        // image.
        EXPECT_EQ(Count(said, line), c.named ? 1u : 0u) << said;
        EXPECT_EQ(Count(said, "damaged"), c.named ? 1u : 0u) << said;
        char16_t comment[32];
        // Slot 1 is untouched, so its caption still comes back whatever happened to slot 2.
        ASSERT_EQ(next.saves.GetSaveInfo(1, nullptr, 0, nullptr, 0, comment, 32), 1);
        EXPECT_EQ(std::u16string(comment), u"one");
    }
    // Leaves the reported-file record empty for later tests.
    ForgetReportedFiles();
}

TEST_F(SaveDataTest, FlagFileRoundTrip) {
    // One integer flag and one caption string, so the image covers both kinds of value.
    FakeEngine::Set(engine.system.Get(), u"EndClear", -1);
    FlagBase* f = engine.system->Get(u"SaveCaption01");
    f->SetString(u"12/24/202601");
    f->Release();
    ASSERT_EQ(saves.SaveFlags(), 1);
    const Bytes saved = FlagImage(engine.system.Get());

    engine.system->Clear();
    // Loading into the cleared set must rebuild the same image.
    ASSERT_EQ(saves.LoadFlags(), 1);
    EXPECT_EQ(FlagImage(engine.system.Get()), saved);

    // A missing or damaged file still loads "successfully"; the start goes on.
    fs::remove(root / "Save" / "flags.dat");
    // With the file gone, LoadFlags still returns 1 and keeps the flags already in memory.
    EXPECT_EQ(saves.LoadFlags(), 1);
    EXPECT_EQ(FlagImage(engine.system.Get()), saved);
    // A five-byte file. The load still returns 1 and leaves no system flags.
    std::ofstream(root / "Save" / "flags.dat", std::ios::binary) << "FlgH\x05";
    EXPECT_EQ(saves.LoadFlags(), 1);
    EXPECT_EQ(engine.system->Count(), 0u);
}

TEST_F(SaveDataTest, MissingSettingsTouchNoFiles) {
    // Default settings carry no names, so every call fails and the Save folder stays empty.
    saves.Configure(SaveSettings{});
    Play();
    EXPECT_EQ(saves.SaveGame(0, u"d", u"01", u""), 0);
    EXPECT_EQ(saves.GetSaveInfo(0, nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(saves.LoadGame(0), 0);
    EXPECT_EQ(saves.LoadReplaySlot(0), 0);
    EXPECT_EQ(saves.LoadFlags(), 0);
    EXPECT_EQ(saves.SaveFlags(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Save"), fs::directory_iterator()), 0);
}

TEST_F(SaveDataTest, JumpToARoutePointRestoresItsFlagsOnly) {
    Play();
    FakeEngine::Set(engine.game.Get(), u"Later", 5);
    engine.calls.clear();
    // No route point answers to 999, so nothing is called.
    EXPECT_EQ(saves.JumpToRoutePoint(999), 0);
    EXPECT_TRUE(engine.calls.empty());

    // The test expects 201 to select the SP201 point, added at s02_001 while SCENE was 5.
    ASSERT_EQ(saves.JumpToRoutePoint(201), 1);
    // Flags held by the point are replaced; "Later", which it lacks, stays.
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"SCENE"), 5);
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"Later"), 5);
    EXPECT_EQ(engine.currentName, u"s02_001");
    // Points after the jump target are dropped from the back log, leaving only SP104.
    EXPECT_EQ(engine.backLog.GetRoutePointNames(), std::vector<std::u16string>{u"SP104"});
    // Unlike a full load, a jump also calls ResetRouteLoad between the script load and clearing
    // the loading flag.
    const std::vector<std::u16string> expected = {u"Release", u"Load:s02_001", u"ResetRouteLoad",
                                                  u"ClearLoadingFlag", u"Wait250"};
    EXPECT_EQ(engine.calls, expected);
}

TEST_F(SaveDataTest, ScriptRestoreWaitsForTheLoad) {
    engine.pollsPerLoad = 5;
    EXPECT_EQ(saves.RestoreScript(u"s03_001", 1.0f), 1);
    // With a load that takes five polls, RestoreScript is expected to poll six times.
    EXPECT_EQ(engine.polls, 6);
    engine.failLoads = true;
    EXPECT_EQ(saves.RestoreScript(u"s03_002", 1.0f), 0);
    // A failed load returns 0, yet the current name is already the requested script.
    EXPECT_EQ(engine.currentName, u"s03_002");
}

TEST_F(SaveDataTest, ReplayRunsFromTheCurrentScriptTowardsTheSlot) {
    engine.currentName = u"s01_001";
    // Replaying to the script already current does nothing: no engine call, and the replay end is
    // the current name.
    EXPECT_EQ(saves.ReplayToScript(u"s01_001"), 0);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(saves.GetReplayEndName(), u"s01_001");

    Play();
    ASSERT_EQ(saves.SaveGame(5, u"12/24/2026", u"02", u""), 1);
    engine.currentName = u"s01_001";
    engine.calls.clear();
    // Loading slot 5 for replay makes its script the end and restarts from the current script
    // after a ZeroReset.
    ASSERT_EQ(saves.LoadReplaySlot(5), 1);
    EXPECT_EQ(saves.GetReplayEndName(), u"s02_006");
    const std::vector<std::u16string> expected = {u"ZeroReset", u"Release", u"Load:s01_001", u"ClearLoadingFlag",
                                                  u"Wait250"};
    EXPECT_EQ(engine.calls, expected);
    EXPECT_EQ(engine.backLog.GetSelectRecord(u"s02_005"), 1);
    EXPECT_EQ(FakeEngine::Get(engine.game.Get(), u"BackSel"), -1);
}

}  // namespace

// ---- Damaged flag files, failed saves, confined names, temporary files -------

namespace {

// Stops every replacement at one step with a full disk.
AtomicFileStep g_failStep = AtomicFileStep::Write;
// Returns false only for the chosen step. The test expects that failure to be reported as a full
// disk.
bool FailAtStep(AtomicFileStep step, const std::string&) { return step != g_failStep; }

}  // namespace

TEST_F(SaveDataTest, ADamagedFlagFileIsSetAsideAndThePreviousOneStandsIn) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> damage;
    } cases[] = {
        {"cut to two thirds", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + long(b.size() * 2 / 3)); }},
        {"garbage", [](const Bytes& b) { return Bytes(b.size(), 0xA5); }},
        {"garbage after a good magic",
         [](const Bytes& b) {
             Bytes d(b.size(), 0xFF);
             std::copy(b.begin(), b.begin() + 4, d.begin());
             return d;
         }},
        {"empty", [](const Bytes&) { return Bytes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty Save folder, including any .damaged copies from the case
        // before.
        for (const auto& entry : fs::directory_iterator(root / "Save")) fs::remove(entry.path());
        engine.system->Clear();
        Play();
        // EndClear is set before saving so the test can tell whether an earlier flag file was
        // used.
        FakeEngine::Set(engine.system.Get(), u"EndClear", 3);
        ASSERT_EQ(saves.SaveGame(1, u"12/24/2026", u"01", u"one"), 1);
        ASSERT_EQ(saves.SaveGame(2, u"12/25/2026", u"02", u"two"), 1);
        const Bytes good = FileBytes(root / "Save" / "flags.dat");
        const Bytes damaged = c.damage(good);
        std::ofstream(root / "Save" / "flags.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));

        // The next start.
        Start next(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
        SaveData& again = next.saves;
        testing::internal::CaptureStderr();
        ASSERT_EQ(again.LoadFlags(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("The flag file /Save/flags.dat is damaged; it was set aside as /Save/flags.dat.damaged"),
                  std::string::npos)
            << said;

        // The damaged bytes are kept aside, and every slot still shows and loads.
        EXPECT_EQ(FileBytes(root / "Save" / "flags.dat.damaged"), damaged);
        // Two saves were made, so an earlier flag file exists to take the damaged one's place. Its
        // EndClear value of 3 shows it was used.
        EXPECT_EQ(FakeEngine::Get(next.engine.system.Get(), u"EndClear"), 3);
        char16_t comment[32];
        for (int slot : {1, 2}) {
            ASSERT_EQ(again.GetSaveInfo(slot, nullptr, 0, nullptr, 0, comment, 32), 1) << slot;
            EXPECT_EQ(std::u16string(comment), slot == 1 ? u"one" : u"two");
            EXPECT_EQ(again.LoadGame(slot), 1);
        }

        // Saving again writes a good flag file and keeps the damaged one aside.
        testing::internal::CaptureStderr();
        // The next save writes a good flags.dat. The .damaged copy must survive it.
        ASSERT_EQ(again.SaveGame(3, u"12/26/2026", u"03", u"three"), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(FileBytes(root / "Save" / "flags.dat.damaged"), damaged);
        next.engine.system->Clear();
        ASSERT_EQ(again.LoadFlags(), 1);
        for (int slot : {1, 2, 3}) EXPECT_EQ(again.GetSaveInfo(slot, nullptr, 0, nullptr, 0, nullptr, 0), 1) << slot;

        // Damaged again before a later start: kept beside the first copy.
        const Bytes later = c.damage(FileBytes(root / "Save" / "flags.dat"));
        std::ofstream(root / "Save" / "flags.dat", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(later.data()), std::streamsize(later.size()));
        Start third(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
        testing::internal::CaptureStderr();
        ASSERT_EQ(third.saves.LoadFlags(), 1);
        const std::string saidAgain = testing::internal::GetCapturedStderr();
        // The first kept name is taken, so the second copy gets the -2 suffix.
        EXPECT_NE(saidAgain.find("The flag file /Save/flags.dat is damaged; it was set aside as "
                                 "/Save/flags.dat.damaged-2"),
                  std::string::npos)
            << saidAgain;
        EXPECT_EQ(FileBytes(root / "Save" / "flags.dat.damaged-2"), later);
        EXPECT_EQ(FileBytes(root / "Save" / "flags.dat.damaged"), damaged);
        for (int slot : {1, 2, 3}) EXPECT_EQ(third.saves.GetSaveInfo(slot, nullptr, 0, nullptr, 0, nullptr, 0), 1) << slot;
    }
}

// A damaged flag file that cannot be set aside (every kept name is taken) is
// the player's: it keeps its bytes through the saves of the run and its end,
// and is named once, whether it was damaged before the start or during the
// run. A slot saved meanwhile is still listed at the next start, its caption
// taken from its slot file.
TEST_F(SaveDataTest, ADamagedFlagFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const fs::path flags = root / "Save" / "flags.dat";
    // Text that is not a valid flag file.
    const std::string damaged = "FlgH not flags";
    const std::string line = "meridalune: The flag file /Save/flags.dat is damaged and cannot be set aside (100 copies "
                             "are kept already); it is left as it is and the flags of this run are not saved.\n";
    auto Text = [&](const fs::path& p) {
        const Bytes b = FileBytes(p);
        return std::string(b.begin(), b.end());
    };
    const struct {
        const char* what;
        bool beforeStart;
    } cases[] = {{"damaged before the start", true}, {"damaged during the run", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the folder, subfolders included.
        for (const auto& entry : fs::directory_iterator(root / "Save")) fs::remove_all(entry.path());
        // Fills every kept-copy name from 1 to kMaxKeptCopies, so there is nowhere to set the
        // damaged file aside.
        for (int n = 1; n <= kMaxKeptCopies; ++n)
            std::ofstream(flags.string() + KeptCopySuffix(n)) << "kept " << n;
        // Writes the damaged text over flags.dat, either before the start or just after LoadFlags,
        // depending on the case.
        auto damage = [&] { std::ofstream(flags, std::ios::binary | std::ios::trunc) << damaged; };
        if (c.beforeStart) damage();

        Start run(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
        // A script change gives the back log something to save.
        run.engine.backLog.AddScriptChange(u"s01_001", 1.0f, run.engine.game.Get());
        testing::internal::CaptureStderr();
        ASSERT_EQ(run.saves.LoadFlags(), 1);
        if (!c.beforeStart) damage();
        // Saves of the run: the slot is written, the flag file is not.
        EXPECT_EQ(run.saves.SaveGame(1, u"12/24/2026", u"01", u"one"), 1);
        EXPECT_EQ(Text(flags), damaged);
        EXPECT_EQ(run.saves.SaveGame(2, u"12/25/2026", u"02", u"two"), 1);
        // The end of the engine thread and the engine's exit.
        EXPECT_EQ(run.saves.SaveFlags(), 0);
        EXPECT_EQ(run.saves.SaveFlags(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Text(flags), damaged);
        // One report in all, and flags.dat named only in it, across two saves and two SaveFlags
        // calls.
        EXPECT_EQ(Count(said, line), 1u) << said;
        EXPECT_EQ(Count(said, "flags.dat"), 1u) << said;
        for (int n = 1; n <= kMaxKeptCopies; ++n)
            ASSERT_EQ(Text(flags.string() + KeptCopySuffix(n)), "kept " + std::to_string(n));
        // No .prev file is created beside it either.
        EXPECT_FALSE(fs::exists(flags.string() + ".prev"));

        // The next start meets the same damaged file with no room to set it aside, yet both slots
        // are listed with comments read from their slot files.
        Start next(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
        testing::internal::CaptureStderr();
        ASSERT_EQ(next.saves.LoadFlags(), 1);
        testing::internal::GetCapturedStderr();
        char16_t comment[32];
        for (int slot : {1, 2}) {
            ASSERT_EQ(next.saves.GetSaveInfo(slot, nullptr, 0, nullptr, 0, comment, 32), 1) << slot;
            EXPECT_EQ(std::u16string(comment), slot == 1 ? u"one" : u"two");
        }
        EXPECT_EQ(Text(flags), damaged);
    }
}

TEST_F(SaveDataTest, ASaveThatCannotBeWrittenIsReportedAndKeepsTheOldSlot) {
    Play();
    ASSERT_EQ(saves.SaveGame(4, u"12/24/2026", u"02", u"old"), 1);
    const Bytes oldSlot = FileBytes(root / "Save" / "save004.dat");
    const Bytes oldFlags = FileBytes(root / "Save" / "flags.dat");
    FakeEngine::Set(engine.game.Get(), u"SCENE", 9);

    // A full disk at every step of writing the slot file.
    for (AtomicFileStep step : {AtomicFileStep::CreateTemp, AtomicFileStep::Write, AtomicFileStep::Flush,
                                AtomicFileStep::Close, AtomicFileStep::Rename}) {
        g_failStep = step;
        boxes.shown.clear();
        // The previous hook is kept and put back after the save, so later steps and tests run
        // normally.
        const AtomicFileStepHook before = SetAtomicFileStepHook(&FailAtStep);
        testing::internal::CaptureStderr();
        EXPECT_EQ(saves.SaveGame(4, u"12/25/2026", u"03", u"new"), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        SetAtomicFileStepHook(before);
        // Slot 4 is page 1, row 5 on screen: ten rows to a page, so slot 4 is the fifth row of the
        // first page.
        EXPECT_NE(said.find("could not be saved in page 1, row 5"), std::string::npos) << said;
        // Exactly one message box, naming the file and the system error text.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].find(u"/Save/save004.dat: No space left on device"), std::u16string::npos);
        EXPECT_EQ(FileBytes(root / "Save" / "save004.dat"), oldSlot);
        EXPECT_EQ(FileBytes(root / "Save" / "flags.dat"), oldFlags);
        EXPECT_EQ(FakeEngine::GetString(engine.system.Get(), u"SaveCaption04"), u"12/24/202602");
        // After each failure only the slot and flag files remain, with no temporary file left.
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "Save"), fs::directory_iterator()), 2);
    }

    // The save folder is a file.
    fs::remove_all(root / "Save");
    // A plain file sits where the Save folder should be, and the reported system error is "Not a
    // directory".
    std::ofstream(root / "Save") << "not a folder";
    boxes.shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(saves.SaveGame(5, u"12/25/2026", u"03", u""), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find(u"Not a directory"), std::u16string::npos);
    // The failed save lists nothing in slot 5.
    EXPECT_EQ(saves.GetSaveInfo(5, nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

TEST_F(SaveDataTest, SaveNamesStayInsideTheGameFolder) {
    // Relative forms, backslashes and dots inside a name such as a..b all count as inside.
    for (const char16_t* inside : {u"/Save/Slot%02d.dat", u"Save/Flag.dat", u"/Save", u"/Save/", u"\\Save\\Flag.dat",
                                   u"/Flag.dat", u"/Save/a..b/x.dat"})
        EXPECT_TRUE(SaveSettings::IsInsideGame(inside)) << WideToUtf8(inside);
    // A .. step that climbs above the root, a drive letter, a leading double slash, the bare root,
    // a path that resolves to it, and the empty name are all outside.
    for (const char16_t* outside : {u"/../../escape-outside/Flag.dat", u"../Flag.dat", u"/Save/../../x.dat",
                                    u"\\..\\x.dat", u"//etc/x", u"C:/x.dat", u"c:x", u"/", u"", u"/Save/..",
                                    u"Save/../../x"})
        EXPECT_FALSE(SaveSettings::IsInsideGame(outside)) << WideToUtf8(outside);

    // Names from the engine settings that lead outside are refused and said.
    const SaveSettings read = SaveSettings::FromText(SettingsText(
        u"[SaveFileName]=\"/../../escape-outside/s%02d.dat\"\r\n[SaveConfig]=\"SAVE%02d\"\r\n"
        u"[FlagFileName]=\"/Save/../../escape-outside/Flag.dat\"\r\n[SaveFolder]=\"/../escape-outside\"\r\n"));
    EXPECT_EQ(read.slotFileFormat, u"");
    EXPECT_EQ(read.flagFileName, u"");
    EXPECT_EQ(read.saveFolder, u"");
    EXPECT_EQ(read.refusedKeys,
              (std::vector<std::u16string>{u"[SaveFileName]", u"[FlagFileName]", u"[SaveFolder]"}));
    testing::internal::CaptureStderr();
    // Configure reports each refused key on stderr.
    saves.Configure(read);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[SaveFileName] names a place outside the game folder"), std::string::npos) << said;
    EXPECT_NE(said.find("[FlagFileName] names a place outside the game folder"), std::string::npos) << said;
    EXPECT_NE(said.find("[SaveFolder] names a place outside the game folder"), std::string::npos) << said;

    Play();
    EXPECT_EQ(saves.SaveGame(1, u"12/24/2026", u"01", u""), 0);
    EXPECT_EQ(saves.SaveFlags(), 0);
    // Neither save created a folder above the game root.
    EXPECT_FALSE(fs::exists(root.parent_path().parent_path() / "escape-outside"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape-outside"));

    // A format that gives an outside path for some slot only is refused for it.
    saves.Configure(Names(u"/Save/%d/../s.dat", u"SAVE%02d", u"/Save/flags.dat"));
    EXPECT_EQ(saves.SlotFilePath(3), u"");
}

TEST_F(SaveDataTest, ARefusedSlotNameIsToldAtTheSaveAndTheSlotsSavedBeforeStayListed) {
    Play();
    ASSERT_EQ(saves.SaveGame(0, u"12/24/2026", u"01", u"first"), 1);
    ASSERT_EQ(saves.SaveGame(23, u"12/25/2026", u"02", u""), 1);
    const Bytes first = FileBytes(root / "Save" / "save000.dat"), second = FileBytes(root / "Save" / "save023.dat");
    // A patch replaced the settings: the slot file name now leads outside.
    testing::internal::CaptureStderr();
    // The settings are replaced so the slot file format leads outside while the caption and flag
    // names stay valid.
    saves.Configure(SaveSettings::FromText(
        SettingsText(u"[SaveFileName]=\"/../escape-outside/s%02d.dat\"\r\n[SaveConfig]=\"SaveCaption%02d\"\r\n"
                     u"[FlagFileName]=\"/Save/flags.dat\"\r\n")));
    testing::internal::GetCapturedStderr();

    // A save is refused and told like any failed save, naming the slot as the
    // screen numbers it.
    struct Case {
        int slot;
        bool english;
        const char16_t* told;
    } cases[] = {
        {0, true, u"The game could not be saved in page 1, row 1.\n[SaveFileName]: the engine setting names a place "
                  u"outside the game folder"},
        {9, true, u"could not be saved in page 1, row 10."},
        {10, true, u"could not be saved in page 2, row 1."},
        {99, true, u"could not be saved in page 10, row 10."},
        {23, false, u"3\u30da\u30fc\u30b8\u306e4\u756a\u306b\u30bb\u30fc\u30d6\u3067\u304d\u307e\u305b\u3093"
                    u"\u3067\u3057\u305f\u3002\n[SaveFileName]: \u30a8\u30f3\u30b8\u30f3\u8a2d\u5b9a\u304c"},
    };
    for (const Case& c : cases) {
        engine.english = c.english;
        boxes.shown.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(saves.SaveGame(c.slot, u"12/26/2026", u"03", u"new"), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.slot;
        EXPECT_NE(boxes.shown[0].find(c.told), std::u16string::npos) << WideToUtf8(boxes.shown[0]);
        // stderr carries the same message in UTF-8, and its first 20 bytes are enough to find it.
        EXPECT_NE(said.find(WideToUtf8(c.told).substr(0, 20)), std::string::npos) << said;
    }
    engine.english = true;

    // Nothing was lost: the slots saved before keep their files and captions,
    // stay listed, and are told as not loadable when chosen.
    EXPECT_EQ(FileBytes(root / "Save" / "save000.dat"), first);
    EXPECT_EQ(FileBytes(root / "Save" / "save023.dat"), second);
    char16_t date[32] = {}, comment[32] = {};
    // The caption is still read and returned, but the slot is marked unreadable because its file
    // cannot be reached under the current settings.
    EXPECT_EQ(saves.GetSaveInfo(0, date, 32, nullptr, 0, comment, 32), SaveData::kSlotUnreadable);
    EXPECT_EQ(std::u16string(date), u"12/24/2026");
    EXPECT_EQ(std::u16string(comment), u"first");
    EXPECT_EQ(saves.GetSaveInfo(23, nullptr, 0, nullptr, 0, nullptr, 0), SaveData::kSlotUnreadable);
    // Slot 9 had no earlier save, so the refused attempt left it empty.
    EXPECT_EQ(saves.GetSaveInfo(9, nullptr, 0, nullptr, 0, nullptr, 0), 0) << "the refused saves listed nothing new";
    boxes.shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saves.ConfirmLoadable(23));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], u"The game in page 3, row 4 cannot be loaded.\n[SaveFileName]: the engine setting names "
                              u"a place outside the game folder");
    EXPECT_TRUE(saves.ConfirmLoadable(9)) << "an empty slot is not told";
    EXPECT_EQ(boxes.shown.size(), 1u);

    // Mended, the same slots load again.
    saves.Configure(Names(u"/Save/save%03d.dat", u"SaveCaption%02d", u"/Save/flags.dat"));
    EXPECT_EQ(saves.GetSaveInfo(23, nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(saves.ConfirmLoadable(23));
    EXPECT_EQ(saves.LoadGame(23), 1);
}

TEST_F(SaveDataTest, ADamagedSlotStaysListedAndIsToldWhenChosen) {
    Play();
    ASSERT_EQ(saves.SaveGame(14, u"12/24/2026", u"01", u""), 1);
    const fs::path file = root / "Save" / "save014.dat";
    const Bytes good = FileBytes(file);
    // Length of the back-log image, used to cut the file inside it or just before its last byte.
    const size_t image = Image(engine.backLog).size();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut inside the image", [&](Bytes& b) { b.resize(image / 2); }},
        {"cut before its end record", [&](Bytes& b) { b.resize(image - 1); }},
        {"a wrong magic", [](Bytes& b) { b[0] = 'X'; }},
        {"a record of no known type", [](Bytes& b) { b[4] = 0x09; }},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      std::streamsize(bytes.size()));
        char16_t date[32] = {};
        // Damage inside the image still lists the slot with its caption, marked unreadable.
        EXPECT_EQ(saves.GetSaveInfo(14, date, 32, nullptr, 0, nullptr, 0), SaveData::kSlotUnreadable) << c.what;
        EXPECT_EQ(std::u16string(date), u"12/24/2026") << c.what;
        // In both languages exactly one box is shown, and stderr names the damaged file.
        for (bool english : {true, false}) {
            engine.english = english;
            boxes.shown.clear();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(saves.ConfirmLoadable(14)) << c.what;
            const std::string said = testing::internal::GetCapturedStderr();
            ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
            const std::u16string told =
                english ? u"The game in page 2, row 5 cannot be loaded.\n/Save/save014.dat: the slot file is damaged"
                        : u"2\u30da\u30fc\u30b8\u306e5\u756a\u306e\u30bb\u30fc\u30d6\u30c7\u30fc\u30bf\u3092"
                          u"\u8aad\u307f\u8fbc\u3081\u307e\u305b\u3093\u3002\n/Save/save014.dat: \u30b9\u30ed"
                          u"\u30c3\u30c8\u30d5\u30a1\u30a4\u30eb\u304c\u58ca\u308c\u3066\u3044\u307e\u3059";
            EXPECT_EQ(boxes.shown[0], told) << c.what;
            EXPECT_NE(said.find("/Save/save014.dat"), std::string::npos) << said;
        }
        engine.english = true;
        // What the check refuses, a load refuses too; the file is left as it is.
        testing::internal::CaptureStderr();
        EXPECT_EQ(saves.LoadGame(14), 0) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(FileBytes(file), bytes) << c.what;
    }

    // Saved over, the slot is whole again and nothing is told.
    boxes.shown.clear();
    // Saving over the damaged file replaces it, and the check then passes with no box shown.
    ASSERT_EQ(saves.SaveGame(14, u"12/25/2026", u"02", u""), 1);
    EXPECT_EQ(saves.GetSaveInfo(14, nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_TRUE(saves.ConfirmLoadable(14));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SaveDataTest, WithTheFlagFileNameRefusedTheCaptionsComeFromTheSlotFiles) {
    Play();
    ASSERT_EQ(saves.SaveGame(2, u"12/24/2026", u"01", u"kept"), 1);
    testing::internal::CaptureStderr();
    // A new start whose flag file name is refused. LoadFlags returns 0, but captions still come
    // from the slot files and the slot loads.
    Start next(SaveSettings::FromText(
        SettingsText(u"[SaveFileName]=\"/Save/save%03d.dat\"\r\n[SaveConfig]=\"SaveCaption%02d\"\r\n"
                     u"[FlagFileName]=\"/../escape-outside/Flag.dat\"\r\n")));
    EXPECT_EQ(next.saves.LoadFlags(), 0);
    testing::internal::GetCapturedStderr();
    char16_t date[32] = {}, comment[32] = {};
    ASSERT_EQ(next.saves.GetSaveInfo(2, date, 32, nullptr, 0, comment, 32), 1);
    EXPECT_EQ(std::u16string(date), u"12/24/2026");
    EXPECT_EQ(std::u16string(comment), u"kept");
    EXPECT_EQ(next.saves.LoadGame(2), 1);
}

TEST_F(SaveDataTest, TemporaryFilesOfInterruptedSavesAreRemovedAtStart) {
    Play();
    ASSERT_EQ(saves.SaveGame(3, u"12/24/2026", u"01", u""), 1);
    const fs::path dir = root / "Save";
    // Names made of a slot or flag file name, then .tmp- and six letters or digits. The start is
    // expected to remove these.
    for (const char* stale : {"save003.dat.tmp-AbC123", "save099.dat.tmp-000000", "flags.dat.tmp-xyz789",
                              "flags.dat.prev.tmp-QWERTY"})
        std::ofstream(dir / stale) << "cut";
    // Not left by a save of ours: other names, other suffixes, a folder.
    for (const char* other : {"notes.txt.tmp-abcdef", "save003.dat.tmp-abc", "save003.dat.tmp-abc-de",
                              "save100.dat.tmp-ABCDEF"})
        std::ofstream(dir / other) << "keep";
    // A folder with a matching name is kept as well.
    fs::create_directory(dir / "save004.dat.tmp-ABCDEF");

    testing::internal::CaptureStderr();
    ASSERT_EQ(saves.LoadFlags(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    // Four files removed, one for each stale name above.
    EXPECT_NE(said.find("4 temporary files left by an interrupted save were removed"), std::string::npos) << said;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"flags.dat", "notes.txt.tmp-abcdef", "save003.dat",
                                              "save003.dat.tmp-abc", "save003.dat.tmp-abc-de",
                                              "save004.dat.tmp-ABCDEF", "save100.dat.tmp-ABCDEF"}));
    EXPECT_EQ(saves.GetSaveInfo(3, nullptr, 0, nullptr, 0, nullptr, 0), 1);
}
