// The replay variant popup: pictures and layout of the two shapes, unlocked
// and locked variants, the key ring, cancel, and close requests.

#include "SystemMenu/Menus.h"
#include "tests/menu/support/ScreenTest.h"
#include "tests/menu/textfake/TextEngine.h"

namespace menutest {
namespace {

using MENU::SceneCheck;

MENU::ItemRect Button(bool four, int i) {
    if (four) return {68.0f + 166.5f * i, 337, 160, 35, 0, 0};
    return {232.0f + 173 * i, 337, 160, 35, 0, 0};
}

class SceneCheckTest : public ScreenTest<TextEngine> {
protected:
    // The popup is one object shared by every test, so anything a test leaves in it (a
    // configuration, a replay flag, the starter) carries into the next test unless TearDown clears
    // it.
    SceneCheck& popup = MENU::Menus().sceneCheck;
    std::vector<int> started;

    // Both shapes' click maps are registered before any opening, so either shape finds its
    // regions; MapItems numbers region i + 1 as button i, which is why CentreOf(Button(four, i))
    // lands on variant i.
    void SetUp() override {
        for (bool four : {false, true}) {
            std::vector<MENU::ItemRect> items;
            for (int i = 0; i < (four ? 4 : 2); ++i) items.push_back(Button(four, i));
            MapItems(four ? u"System/Replay/Pop_Replay_4.cmap" : u"System/Replay/Pop_Replay_2.cmap", items);
        }
        // The starter lambda captures this, so TearDown must pass nullptr before the fixture dies;
        // otherwise the shared popup would keep a callback into a destroyed test.
        popup.SetReplayStarter([this](int v) { started.push_back(v); });
    }
    void TearDown() override {
        popup.Term();
        popup.SetReplayStarter(nullptr);
    }
    // Configure has to come before SystemInit and Init, and SystemInit with MODE_SCENECHECK must
    // hand back the shared popup; an ASSERT failure here only leaves this helper, and the calling
    // test goes on.
    void Open(int four, int kind) {
        popup.Configure(four, kind);
        IMenuBase* menu = nullptr;
        SystemInit(MODE_SCENECHECK, &menu);
        ASSERT_EQ(menu, &popup);
        ASSERT_EQ(menu->Init(&device, &engine), 1);
    }
    // Flags that were never set read as systemBoolDefault (0), so every variant not passed here is
    // locked.
    void Unlock(int kind, int variant) { engine.systemBools[SceneCheck::UnlockFlag(kind, variant)] = 1; }
};

TEST_F(SceneCheckTest, EachKindLoadsItsPicturesAndLabel) {
    struct Case {
        int four, kind;
        const char16_t* base;
        int count;
        float labelU, labelV;
    } cases[] = {
        {1, 0, u"System/Replay/Pop_Replay_4.png", 4, 1, 73},
        {0, 2, u"System/Replay/Pop_Replay_2.png", 2, 162, 37},
        {0, 3, u"System/Replay/Pop_Replay_2.png", 2, 1, 128},
    };
    // The label is always drawn at (134.5, 239.5); only its atlas u and v depend on the kind, for
    // example kind 2 takes (162, 37).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // opened is cleared so that opened[0] is this opening's first file, the base picture.
        engine.opened.clear();
        Open(c.four, c.kind);
        EXPECT_EQ(engine.opened[0], c.base);
        EXPECT_EQ(popup.VariantCount(), c.count);
        const auto frame = Drawn(popup);
        ASSERT_FALSE(frame.empty());
        EXPECT_FLOAT_EQ(frame.back().u, c.labelU);  // the label is drawn last
        EXPECT_FLOAT_EQ(frame.back().v, c.labelV);
        EXPECT_FLOAT_EQ(frame.back().x, 134.5f);
        EXPECT_FLOAT_EQ(frame.back().y, 75 + 164.5f);
        popup.Term();
    }
}

// Only variant 1 of kind 2 is unlocked, so button 0 is locked and button 1 is playable.
TEST_F(SceneCheckTest, OnlyUnlockedVariantsStartAReplay) {
    Unlock(2, 1);
    Open(0, 2);
    engine.sounds.clear();
    EXPECT_EQ(ClickOn(popup, CentreOf(Button(false, 0))), 1);  // locked: no sound, the popup stays
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(popup.replayFlag, 0);
    // A locked variant shows no highlight.
    EXPECT_EQ(Drawn(popup).size(), 2u);  // base and label

    // A click on an unlocked variant closes the popup (result 0), plays sound 2, passes index 1 to
    // the starter, asks for no other menu and sets the replay flag.
    EXPECT_EQ(ClickOn(popup, CentreOf(Button(false, 1))), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{2});
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(engine.menuRequests.back(), REQ_NONE);
    EXPECT_EQ(GetReplay(), 1);
    // A new opening starts without the flag.
    popup.Term();
    // Reopening after Term shows that Init clears the replay flag.
    Open(0, 2);
    EXPECT_EQ(GetReplay(), 0);
}

TEST_F(SceneCheckTest, LeftAndRightWrapAroundTheVariants) {
    struct Case {
        int four, from;
        int InputScript::*key;
        int to;
    } cases[] = {
        {1, 0, &InputScript::keyLeft, 3}, {1, 3, &InputScript::keyRight, 0}, {0, 0, &InputScript::keyLeft, 1},
        {0, 1, &InputScript::keyRight, 0}, {1, 1, &InputScript::keyRight, 2}, {1, 2, &InputScript::up, 2},
    };
    for (const Case& c : cases) {
        // Nothing is unlocked here, yet Rest still sets the hover index on a locked button, so the
        // wrap is tested on locked variants; the last case shows that up leaves the index alone.
        Open(c.four, c.four ? 0 : 3);
        Rest(popup, CentreOf(Button(c.four, c.from)));
        ASSERT_EQ(popup.HoverItem(), c.from);
        Press(popup, c.key);
        EXPECT_EQ(popup.HoverItem(), c.to);
        popup.Term();
    }
}

TEST_F(SceneCheckTest, KeysPickTheHighlightedVariantAndCancelReturnsToTheGallery) {
    for (int i = 0; i < 4; ++i) Unlock(0, i);
    Open(1, 0);
    Press(popup, &InputScript::keyLeft);  // no highlight yet: the last variant
    EXPECT_EQ(popup.HoverItem(), 3);
    // decide acts on the highlighted variant: it closes with 0 and starts variant 3.
    EXPECT_EQ(Press(popup, &InputScript::decide), 0);
    EXPECT_EQ(started, std::vector<int>{3});
    popup.Term();

    Open(1, 0);
    engine.sounds.clear();
    // cancel closes with 0, plays sound 0 and leaves the replay flag unset.
    EXPECT_EQ(Press(popup, &InputScript::cancel), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{0});
    EXPECT_EQ(popup.replayFlag, 0);
}

TEST_F(SceneCheckTest, ClosingTheWindowLeavesThePopupOpen) {
    Open(0, 3);
    // The close request is dropped: it reads back as 0, and Process keeps the popup open.
    popup.SetCloseRequest(1);
    EXPECT_EQ(popup.GetCloseRequest(), 0);
    EXPECT_EQ(popup.Process(), 1);
}

TEST_F(SceneCheckTest, AResetReloadsTheClickMapAndAMissingPictureFailsInit) {
    Open(1, 0);
    // After a lost device and a new display shape, the reset has to load the click map for that
    // shape again, as the file it last opened shows.
    popup.OnLostDevice();
    engine.SetDisplayShape(1, 1, 1);
    engine.opened.clear();
    EXPECT_EQ(popup.OnResetDevice(&device), 1);
    EXPECT_EQ(engine.opened.back(), u"System/Replay/Pop_Replay_4_Wide_Note.cmap");
    popup.Term();

    engine.missingFiles.insert(u"System/Replay/Pop_Replay_2.png");
    // The stale flag shows that a failed Init still clears it before it returns 0.
    popup.replayFlag = 1;  // left by an earlier opening
    popup.Configure(0, 2);
    EXPECT_EQ(popup.Init(&device, &engine), 0);
    EXPECT_EQ(GetReplay(), 0);
    ExpectBlankButCancelCloses(popup);
}

}  // namespace
}  // namespace menutest
