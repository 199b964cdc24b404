// Saves and loads that cannot be carried out, as a player meets them: a slot
// file damaged on disk is listed, and choosing it names the slot and what is
// wrong while the load screen stays (in game, where the game goes on after it,
// and on the title side), and so does the gallery's list of saves; with the slot file name of the settings refused, the
// slot saved before stays listed and is named when chosen, a save over it is
// told as failed, and nothing is written or lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/film/engine/FILMEngine.h"
#include "common/PanelryExports.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// The message boxes the program shows, from whichever thread.
class RecordedBoxes final : public IMessageBoxSink {
public:
    int Show(std::u16string_view text, std::u16string_view, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts.emplace_back(text);
        return kIdOk;
    }
    std::vector<std::u16string> Texts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }
    size_t Count() { return Texts().size(); }

private:
    std::mutex m_lock;
    std::vector<std::u16string> m_texts;
};

Bytes FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages in the language of the small game (the engine's English
// setting is off): "page P, row R" reads "Pページの R番".
const std::u16string kSlot1 = u"1\u30da\u30fc\u30b8\u306e1\u756a";
const std::u16string kCannotLoad = u"\u306e\u30bb\u30fc\u30d6\u30c7\u30fc\u30bf\u3092\u8aad\u307f\u8fbc\u3081\u307e\u305b\u3093\u3002\n";
const std::u16string kCannotSave = u"\u306b\u30bb\u30fc\u30d6\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f\u3002\n";
const std::u16string kDamaged = u"/Save/Slot00.dat: \u30b9\u30ed\u30c3\u30c8\u30d5\u30a1\u30a4\u30eb\u304c\u58ca\u308c\u3066\u3044\u307e\u3059";
const std::u16string kNameRefused = u"[SaveFileName]: \u30a8\u30f3\u30b8\u30f3\u8a2d\u5b9a\u304c\u30b2\u30fc\u30e0\u306e\u30d5\u30a9\u30eb\u30c0\u306e\u5916\u3092\u6307\u3057\u3066\u3044\u307e\u3059";

class SaveSlotTest : public PlayTest {
protected:
    void SetUp() override { previousBoxes = SetMessageBoxSink(&boxes); }
    void TearDown() override {
        PlayTest::TearDown();
        SetMessageBoxSink(previousBoxes);
    }

    static GamePlan Plan() {
        GamePlan plan;
        plan.scripts = {{"00/00-01-A00", SceneScript(kSceneA, 120)}};
        return plan;
    }
    fs::path SlotFile(int slot) const {
        char name[32];
        std::snprintf(name, sizeof name, "Slot%02d.dat", slot);
        return fs::path(folder) / "Save" / name;
    }

    // Picks the first row of the open save or load screen (the down key from
    // no row highlights it).
    void PickFirstRow() {
        run.Key(wnd::VK_DOWN);
        run.Step();
        run.Key(wnd::VK_RETURN);
    }

    // In the game: saves in the first row of the save screen and goes back to the game.
    bool SaveInFirstRow() {
        run.Key('S', true);
        if (!run.RunUntil([&] { return run.GameMenuOpen(); })) {
            ADD_FAILURE() << "no save screen; " << Describe();
            return false;
        }
        PickFirstRow();
        if (!run.RunUntil([&] { return fs::exists(SlotFile(0)) && fs::file_size(SlotFile(0)) > 0; })) {
            ADD_FAILURE() << "nothing saved; " << Describe();
            return false;
        }
        run.Key(wnd::VK_BACK);
        return GameGoesOn();
    }

    // From the title: the load screen, its picture on screen.
    bool LoadScreenFromTitle() {
        if (!WaitForTitle()) return false;
        run.Key(wnd::VK_RIGHT);
        run.Step();
        run.Key(wnd::VK_RIGHT);
        run.Step();
        run.Key(wnd::VK_RETURN);
        return run.RunUntil([&] { return run.Mode() == MODE_LOAD && run.Menu() && Shows(colour::kLoadScreen); });
    }

    // Whether a row of the load screen shows a caption: the glyphs of its date
    // cover part of the row's date area, which is the flat picture's colour
    // when the row is empty.
    bool RowShowsCaption(int row, uint32_t screen = colour::kLoadScreen) const {
        const int top = 175 + 33 * row;  // the content area starts 75 lines down on the 4:3 screen
        int covered = 0;
        for (int y = top + 2; y < top + 22; y += 2)
            for (int x = 4; x < 250; x += 2)
                if (!SameColour(ColourAt(x, y), screen)) ++covered;
        return covered > 20;
    }

    void Keys(std::initializer_list<uint32_t> keys) {
        for (uint32_t key : keys) {
            run.Key(key);
            run.Step();
        }
    }

    // Waits for the next message box and returns it.
    std::u16string NextBox(size_t before) {
        if (!run.RunUntil([&] { return boxes.Count() > before; })) {
            ADD_FAILURE() << "no message; " << Describe();
            return {};
        }
        return boxes.Texts()[before];
    }

    RecordedBoxes boxes;
    IMessageBoxSink* previousBoxes = nullptr;
};

TEST_F(SaveSlotTest, ADamagedSlotIsNamedWhenChosenAndTheLoadScreenStays) {
    ASSERT_TRUE(StartProgram(Plan()));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }));
    ASSERT_TRUE(SaveInFirstRow());
    ASSERT_EQ(boxes.Count(), 0u);

    // The slot file is cut in half on disk.
    Bytes bytes = FileBytes(SlotFile(0));
    bytes.resize(bytes.size() / 2);
    std::ofstream(SlotFile(0), std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

    // In the game: listed, named when chosen, and the screen stays.
    FILM::FILMEngine& e = run.Engine();
    const std::u16string script = e.GetScriptName();
    run.Key('L', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen() && Shows(colour::kLoadScreen); })) << Describe();
    EXPECT_TRUE(RowShowsCaption(0)) << "the damaged slot is listed";
    EXPECT_FALSE(RowShowsCaption(1));
    PickFirstRow();
    EXPECT_EQ(NextBox(0), kSlot1 + kCannotLoad + kDamaged);
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(run.GameMenuOpen()) << Describe();
    EXPECT_TRUE(Shows(colour::kLoadScreen)) << Describe();
    EXPECT_EQ(e.GetStartRequest(), -1);
    EXPECT_EQ(boxes.Count(), 1u);
    // Closed, the game that ran goes on where it was; the file is as it was.
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn()) << Describe();
    EXPECT_EQ(e.GetScriptName(), script);
    EXPECT_TRUE(Shows(colour::kSceneA));
    EXPECT_EQ(FileBytes(SlotFile(0)), bytes);

    // On the title side the same.
    run.Key('T', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GamePopupOpen(); })) << Describe();
    run.Key(wnd::VK_LEFT);  // yes
    run.Step();
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(LoadScreenFromTitle()) << Describe();
    EXPECT_TRUE(RowShowsCaption(0));
    PickFirstRow();
    EXPECT_EQ(NextBox(1), kSlot1 + kCannotLoad + kDamaged);
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_EQ(run.Mode(), MODE_LOAD) << Describe();
    EXPECT_TRUE(Shows(colour::kLoadScreen)) << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(WaitForTitle()) << Describe();
    EXPECT_EQ(FileBytes(SlotFile(0)), bytes);

    // The gallery's list of saves (open once a story is cleared) the same.
    e.SetSystemBool(u"EndClear", 1);
    for (int i = 0; i < 3; ++i) {
        run.Key(wnd::VK_RIGHT);
        run.Step();
    }
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == MODE_REPLAY && run.Menu(); })) << Describe();
    ASSERT_TRUE(run.RunFor(600));  // the gallery fades in
    // The play-data tab, from no item on either tab (the gallery keeps its tab
    // from one opening to the next): down to the first scene or row, up to the
    // page button, left to the tab.
    Keys({wnd::VK_DOWN, wnd::VK_UP, wnd::VK_LEFT, wnd::VK_RETURN});
    ASSERT_TRUE(run.RunFor(600)) << Describe();
    EXPECT_TRUE(RowShowsCaption(0, colour::kGallery)) << "the damaged slot is listed";
    EXPECT_FALSE(RowShowsCaption(1, colour::kGallery));
    Keys({wnd::VK_DOWN, wnd::VK_RETURN});  // the first row
    EXPECT_EQ(NextBox(2), kSlot1 + kCannotLoad + kDamaged);
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_EQ(run.Mode(), MODE_REPLAY) << Describe();
    EXPECT_TRUE(Shows(colour::kGallery)) << Describe();
    EXPECT_EQ(e.GetStartRequest(), -1);
    EXPECT_EQ(e.GetReplayMode(), 0);
    // Back to the scenes tab for the next opening (from the first row up to
    // the page button, left to the play-data tab and the scenes tab), and out.
    Keys({wnd::VK_UP, wnd::VK_LEFT, wnd::VK_LEFT, wnd::VK_RETURN, wnd::VK_BACK});
    ASSERT_TRUE(WaitForTitle()) << Describe();
    EXPECT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(FileBytes(SlotFile(0)), bytes);
}

TEST_F(SaveSlotTest, WithTheSlotFileNameRefusedTheSlotSavedBeforeStaysListedAndASaveOverItIsToldAsFailed) {
    ASSERT_TRUE(StartProgram(Plan()));
    ASSERT_TRUE(NewGameFromTitle());
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }));
    ASSERT_TRUE(SaveInFirstRow());
    const Bytes saved = FileBytes(SlotFile(0));

    // A patch names a slot file outside the game folder.
    GamePlan refused = Plan();
    refused.slotFileName = "/../escape-outside/Slot%02d.dat";
    ASSERT_TRUE(RestartProgram(refused));
    ASSERT_TRUE(NewGameFromTitle()) << Describe();
    ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }));

    // The slot saved before is listed from its caption; chosen, it is named
    // with what is wrong, and the load screen stays.
    run.Key('L', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen() && Shows(colour::kLoadScreen); })) << Describe();
    EXPECT_TRUE(RowShowsCaption(0)) << "the slot saved before is listed";
    PickFirstRow();
    EXPECT_EQ(NextBox(0), kSlot1 + kCannotLoad + kNameRefused);
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(run.GameMenuOpen()) << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn()) << Describe();

    // A save over it is told as failed, like any failed save; the save screen
    // stays.
    run.Key('S', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen() && Shows(colour::kSaveScreen); })) << Describe();
    PickFirstRow();
    EXPECT_EQ(NextBox(1), kSlot1 + kCannotSave + kNameRefused);
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(run.GameMenuOpen()) << Describe();
    EXPECT_TRUE(Shows(colour::kSaveScreen)) << Describe();
    run.Key(wnd::VK_BACK);
    ASSERT_TRUE(GameGoesOn()) << Describe();

    // Nothing was written anywhere, and the slot saved before is whole and
    // still listed.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "escape-outside"));
    EXPECT_EQ(FileBytes(SlotFile(0)), saved);
    run.Key('L', true);
    ASSERT_TRUE(run.RunUntil([&] { return run.GameMenuOpen() && Shows(colour::kLoadScreen); })) << Describe();
    EXPECT_TRUE(RowShowsCaption(0));
    EXPECT_EQ(boxes.Count(), 2u);
}

}  // namespace
}  // namespace integration
