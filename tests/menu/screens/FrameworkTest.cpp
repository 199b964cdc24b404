// The menu framework, seen through the exit popup: layout per display shape,
// picture loading and its failures, click maps, device loss and reset.

#include "SystemMenu/ExitView.h"
#include "tests/menu/screens/ExitItems.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

class FrameworkTest : public ScreenTest<> {
protected:
    MENU::ExitView popup;
    void SetUp() override { MapItems(u"System/Exit/Popup.cmap", {kYes, kNo}); }
    // The yes item's highlight as placed on screen.
    SpriteState YesSprite() {
        engine.input.keyLeft = 1;  // highlights yes
        popup.Process();
        auto frame = Drawn(popup);
        EXPECT_EQ(frame.size(), 2u);  // base quad, then the highlight
        return frame.empty() ? SpriteState{} : frame.back();
    }
};

TEST_F(FrameworkTest, ItemsArePlacedByTheDisplayShape) {
    struct Case {
        int displayType, fullScreen, miniNote;
        float x, y, w, h;
        const char16_t* clickMap;
    } cases[] = {
        {0, 0, 0, 229.5f, 408.5f, 167, 40, u"System/Exit/Popup.cmap"},
        {0, 1, 0, 229.5f, 408.5f, 167, 40, u"System/Exit/Popup.cmap"},
        {1, 0, 0, 229.5f, 333.5f, 167, 40, u"System/Exit/Popup_Wide.cmap"},
        {1, 1, 1, 293.76f, 426.88f, 213.76f, 51.2f, u"System/Exit/Popup_Wide_Note.cmap"},
        {1, 1, 0, 367.2f, 533.6f, 267.2f, 64, u"System/Exit/Popup_Wide_Full.cmap"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        engine.SetDisplayShape(c.displayType, c.fullScreen, c.miniNote);
        engine.opened.clear();
        ASSERT_EQ(popup.Init(&device, &engine), 1);
        SpriteState s = YesSprite();
        EXPECT_NEAR(s.x, c.x, 1e-3);
        EXPECT_NEAR(s.y, c.y, 1e-3);
        EXPECT_NEAR(s.w, c.w, 1e-3);
        EXPECT_NEAR(s.h, c.h, 1e-3);
        // The highlight shows the yes picture of the chip sheet.
        EXPECT_NEAR(s.u, 1, 1e-3);
        EXPECT_NEAR(s.tw, 166, 1e-3);
        EXPECT_EQ(engine.opened.back(), c.clickMap);
        popup.Term();
    }
}

TEST_F(FrameworkTest, BaseQuadCoversThePictureOrTheWideScreen) {
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    auto frame = Drawn(popup);
    ASSERT_FALSE(frame.empty());
    EXPECT_FLOAT_EQ(frame[0].x, -0.5f);
    EXPECT_FLOAT_EQ(frame[0].y, 74.5f);
    EXPECT_FLOAT_EQ(frame[0].w, 1025);  // texture width + 1
    EXPECT_FLOAT_EQ(frame[0].tw, 1024);
    popup.Term();

    engine.displayType = engine.fullScreen = 1;
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    frame = Drawn(popup);
    EXPECT_FLOAT_EQ(frame[0].y, -0.5f);
    EXPECT_FLOAT_EQ(frame[0].w, 1281);
    EXPECT_FLOAT_EQ(frame[0].h, 721);
    popup.Term();
}

TEST_F(FrameworkTest, MissingBasePictureFailsInitAndIsLoggedInTheGameLanguage) {
    // The return-to-title question: the quit question ends at once without
    // its picture (ExitViewTest).
    popup.quitVariant = 0;
    engine.missingFiles.insert(u"System/Exit/Popup_Title.png");
    EXPECT_EQ(popup.Init(&device, &engine), 0);
    engine.english = 1;
    EXPECT_EQ(popup.Init(&device, &engine), 0);
    ASSERT_EQ(engine.logged.size(), 2u);
    EXPECT_EQ(engine.logged[0], u"ファイル「%s」を開けません。\n|System/Exit/Popup_Title.png");
    EXPECT_EQ(engine.logged[1], u"Unable to open file %s\n|System/Exit/Popup_Title.png");
    EXPECT_TRUE(Drawn(popup).empty());
    EXPECT_EQ(popup.Term(), 0);
    // Without pictures only the cancel key ends the popup.
    EXPECT_EQ(Press(popup, &InputScript::decide), 1);
    EXPECT_EQ(Press(popup, &InputScript::cancel), 0);
}

TEST_F(FrameworkTest, TextureFailureIsLoggedAndMissingChipDrawsNoItems) {
    engine.textureCreateOk = false;
    EXPECT_EQ(popup.Init(&device, &engine), 0);
    ASSERT_EQ(engine.logged.size(), 1u);
    EXPECT_EQ(engine.logged[0], u"%s : テクスチャの確保に失敗しました。\n|menuBase");

    engine.textureCreateOk = true;
    engine.missingFiles.insert(u"System/Exit/Popup_Chip.png");
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    engine.input.keyLeft = 1;
    popup.Process();
    EXPECT_EQ(Drawn(popup).size(), 1u);  // the base quad only
    // The items still work.
    EXPECT_EQ(Press(popup, &InputScript::decide), 0);
    EXPECT_EQ(popup.answer, 1);
    popup.Term();
}

TEST_F(FrameworkTest, SecondInitWithoutTermChangesNothing) {
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    const size_t sprites = engine.liveSprites.size();
    EXPECT_EQ(popup.Init(&device, &engine), 0);
    EXPECT_EQ(engine.liveSprites.size(), sprites);
    EXPECT_EQ(popup.Term(), 1);
    EXPECT_TRUE(engine.liveSprites.empty());
}

TEST_F(FrameworkTest, RegionsMapToItemsAndNoItem) {
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    Rest(popup, CentreOf(kYes));
    EXPECT_EQ(popup.HoverItem(), 0);
    Rest(popup, CentreOf(kNo));
    EXPECT_EQ(popup.HoverItem(), 1);
    Rest(popup, {0.05f, 0.05f});  // region 0
    EXPECT_EQ(popup.HoverItem(), -1);
    popup.Term();
}

TEST_F(FrameworkTest, ClickOnAnotherItemThanTheHighlightSelectsNothing) {
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    Rest(popup, CentreOf(kNo));
    engine.input.keyLeft = 1;  // keys move the highlight to yes
    popup.Process();
    EXPECT_EQ(popup.HoverItem(), 0);
    engine.ClickAt(CentreOf(kNo));  // same place as before: the cursor rests
    EXPECT_EQ(popup.Process(), 1);
    EXPECT_TRUE(engine.sounds.empty());
    // The resting cursor takes the highlight back; a second click selects.
    popup.Process();
    EXPECT_EQ(popup.HoverItem(), 1);
    engine.ClickAt(CentreOf(kNo));
    EXPECT_EQ(popup.Process(), 0);
    EXPECT_EQ(engine.sounds, std::vector<int>{2});
    popup.Term();
}

TEST_F(FrameworkTest, DeviceResetLoadsTheClickMapOfTheNewShape) {
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    popup.OnLostDevice();
    engine.displayType = 1;
    engine.opened.clear();
    popup.OnResetDevice(&device);
    ASSERT_FALSE(engine.opened.empty());
    EXPECT_EQ(engine.opened.back(), u"System/Exit/Popup_Wide.cmap");
    SpriteState s = YesSprite();
    EXPECT_FLOAT_EQ(s.y, 333.5f);  // no offset in a wide window
    popup.Term();
}

TEST_F(FrameworkTest, InputLatchedBeforeTheMenuOpenedIsDropped) {
    engine.input.decide = 1;
    engine.input.keyLeft = 1;
    ASSERT_EQ(popup.Init(&device, &engine), 1);
    EXPECT_EQ(popup.Process(), 1);
    EXPECT_TRUE(engine.menuRequests.empty());
    popup.Term();
}

}  // namespace
}  // namespace menutest
