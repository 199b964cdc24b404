// The settings screen: settings read and written, immediate writes, saving on
// close and cancel, the display requests, the level bars, the pressed pictures
// and the direction keys.

#include <set>

#include "SystemMenu/ConfigMenu.h"
#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

using MENU::ConfigMenu;
using MENU::GetConfigPage;

class ConfigTest : public ScreenTest<> {
protected:
    ConfigMenu menu;
    FakeConfig settings;

    void SetUp() override {
        // No real serial device is ever touched here.
        for (int i = 0; i < MENU::SomConPort::kPortCount; ++i)
            menu.Port().SetPortPath(i, "");
        const char16_t* names[3] = {u"Def", u"Sound", u"SomCon"};
        for (int page = 0; page < 3; ++page) {
            const auto& layout = GetConfigPage(page);
            std::vector<MENU::ItemRect> items(layout.rows.begin(), layout.rows.begin() + layout.firstState);
            MapItems(std::u16string(u"System/Option/Option_") + names[page] + u".cmap", items);
        }
        menu.LoadSettings(&settings);
    }
    void TearDown() override { menu.Term(); }
    Point At(int item) { return CentreOf(GetConfigPage(menu.Page()).rows[item]); }
    int Pick(int item) { return ClickOn(menu, At(item)); }
    void OpenPage(int page) {
        menu.page = page;
        ASSERT_EQ(menu.Init(&device, &engine), 1);
    }
};

TEST_F(ConfigTest, SettingsAreReadWithDefaultsAndWrittenInOrder) {
    EXPECT_EQ(menu.voiceLevel, 5);
    EXPECT_EQ(menu.textView, 1);
    EXPECT_EQ(menu.menVoice, 1);
    EXPECT_EQ(menu.autoDraw, 1);
    EXPECT_EQ(menu.skip + menu.mute + menu.superSkip + menu.useSom, 0);

    settings.ints = {{u"VoiceVolume", 2}, {u"BgmVolume", 99}, {u"SeVolume", -4}, {u"Mute", 1},
                     {u"Skip", 1},        {u"SuperSkip", 1},  {u"TextView", 0}};
    menu.LoadSettings(&settings);
    EXPECT_EQ(menu.voiceLevel, 2);
    EXPECT_EQ(menu.bgmLevel, 10);  // brought into range
    EXPECT_EQ(menu.seLevel, 0);
    EXPECT_EQ(menu.mute, 1);  // stored booleans read as -1 count as on
    EXPECT_EQ(menu.skip, 1);
    EXPECT_EQ(menu.textView, 0);

    FakeConfig out;
    menu.SaveSettings(&out);
    const std::vector<std::u16string> order = {u"MasterVolume", u"VoiceVolume", u"BgmVolume", u"SeVolume",
                                               u"TextView",     u"MenVoice",    u"Mute",      u"Skip",
                                               u"Wheel",        u"AutoDraw",    u"SuperSkip", u"UseSOM"};
    EXPECT_EQ(out.writes, order);
    EXPECT_FLOAT_EQ(out.floats[u"MasterVolume"], -1.0f);
    EXPECT_EQ(out.ints[u"BgmVolume"], 10);
    EXPECT_EQ(out.ints[u"Wheel"], 0);
    EXPECT_EQ(out.saves, 0);  // saving the file is the host's business
}

TEST_F(ConfigTest, GeneralChoicesAreWrittenAtOnceAndSavedOnClose) {
    OpenPage(0);
    struct Case {
        int item;
        const char16_t* key;
        int value;
    } cases[] = {
        {8, u"Skip", 1},      {9, u"Skip", 0},      {10, u"SuperSkip", 1},
        {11, u"SuperSkip", 0}, {13, u"TextView", 0}, {12, u"TextView", 1},
    };
    for (const Case& c : cases) {
        settings.writes.clear();
        EXPECT_EQ(Pick(c.item), 1);
        EXPECT_EQ(settings.writes, std::vector<std::u16string>{c.key});
        EXPECT_EQ(settings.ints[c.key], c.value);
    }
    EXPECT_EQ(settings.saves, 0);
    EXPECT_EQ(Pick(3), 0);  // close
    EXPECT_EQ(settings.saves, 1);
    EXPECT_EQ(engine.menuRequests, std::vector<int>{REQ_NONE});
}

TEST_F(ConfigTest, CancelSavesOnEveryPage) {
    for (int page = 0; page < 3; ++page) {
        OpenPage(page);
        engine.input.cancel = 1;
        EXPECT_EQ(menu.Process(), 0);
        EXPECT_EQ(settings.saves, page + 1);
        EXPECT_EQ(engine.sounds.back(), 0);
        menu.Term();
    }
}

TEST_F(ConfigTest, SkipOffWhileUnreadReturnsToNormalSpeed) {
    OpenPage(0);
    engine.skipAllowed = 1;
    Pick(9);
    EXPECT_TRUE(engine.speeds.empty());
    engine.skipAllowed = 0;
    Pick(9);
    EXPECT_EQ(engine.speeds, std::vector<int>{0});
}

TEST_F(ConfigTest, DisplayRequestsOnlyForAShapeOrModeNotInForce) {
    struct Case {
        int displayType, fullScreen, autoDisplay, canWide, canFull, item, wide, full;
    } cases[] = {
        {0, 0, 0, 1, 1, 5, 0, 0},  // 4:3 while 4:3
        {0, 0, 0, 1, 1, 4, 1, 0},  // wide while 4:3
        {0, 0, 0, 0, 1, 4, 0, 0},  // the adapter cannot
        {0, 1, 1, 1, 1, 4, 0, 0},  // automatic display: only in a window
        {0, 0, 1, 0, 1, 4, 1, 0},
        {1, 0, 0, 1, 1, 5, 1, 0},
        {0, 0, 0, 1, 1, 7, 0, 1},  // full screen while windowed
        {0, 0, 0, 1, 1, 6, 0, 0},  // window while windowed
        {0, 1, 0, 1, 1, 6, 0, 1},
        {0, 0, 0, 1, 0, 7, 0, 0},
    };
    for (const Case& c : cases) {
        engine.displayType = c.displayType;
        engine.fullScreen = c.fullScreen;
        engine.autoDisplay = c.autoDisplay;
        engine.canSwitchWide = c.canWide;
        engine.canSwitchFull = c.canFull;
        engine.miniNote = 1;
        menu.wideRequest = menu.fullRequest = 0;
        OpenPage(0);
        menu.Select(c.item);
        EXPECT_EQ(menu.wideRequest, c.wide) << c.item;
        EXPECT_EQ(menu.fullRequest, c.full) << c.item;
        // Closing with a request pending drops it.
        menu.Term();
        EXPECT_EQ(menu.wideRequest + menu.fullRequest, 0);
    }
}

TEST_F(ConfigTest, LevelsStepClickAndReachTheEngine) {
    OpenPage(1);
    menu.bgmLevel = 10;
    EXPECT_EQ(Pick(5), 1);  // music up at 10
    EXPECT_EQ(menu.bgmLevel, 10);
    EXPECT_EQ(settings.ints[u"BgmVolume"], 10);
    ASSERT_EQ(engine.volumes.size(), 1u);
    EXPECT_EQ(engine.volumes[0].first, 2);
    EXPECT_FLOAT_EQ(engine.volumes[0].second, -1.0f);

    Pick(8);  // voice down
    EXPECT_EQ(menu.voiceLevel, 4);
    EXPECT_EQ(settings.ints[u"VoiceVolume"], 4);
    EXPECT_EQ(engine.volumes.back().first, 0);
    EXPECT_FLOAT_EQ(engine.volumes.back().second, -7.0f);

    Pick(24 + 2);  // sound-effect level 3
    EXPECT_EQ(menu.seLevel, 3);
    EXPECT_EQ(settings.ints[u"SeVolume"], 3);
    EXPECT_EQ(engine.volumes.back().first, 1);

    Pick(12);  // mute on
    EXPECT_EQ(engine.mutes, std::vector<int>{1});
    EXPECT_EQ(settings.ints[u"Mute"], 1);
    Pick(11);  // male voices off
    EXPECT_EQ(settings.ints[u"MenVoice"], 0);
}

TEST_F(ConfigTest, LevelBarsSpanTheLitButtons) {
    OpenPage(1);
    menu.bgmLevel = 0;
    menu.seLevel = 10;
    menu.voiceLevel = 1;
    auto frame = Drawn(menu);
    // Base, tab, two state pictures, then the three bars.
    ASSERT_GE(frame.size(), 7u);
    const SpriteState& music = frame[4];
    const SpriteState& se = frame[5];
    const SpriteState& voice = frame[6];
    EXPECT_FLOAT_EQ(music.w, 1);  // a sliver at level 0
    EXPECT_FLOAT_EQ(se.x, 174.5f);
    EXPECT_FLOAT_EQ(se.w, 523);   // 522 content pixels, from 175 to 697
    EXPECT_FLOAT_EQ(se.tw, 522);
    EXPECT_FLOAT_EQ(voice.w, 55);
    EXPECT_FLOAT_EQ(se.v, 143);
}

TEST_F(ConfigTest, HoverOverTheSettingInForceShowsThePressedPicture) {
    OpenPage(1);
    menu.menVoice = 0;
    Rest(menu, At(11));  // male voices off, while off
    auto frame = Drawn(menu);
    EXPECT_NEAR(frame.back().v, 320, 0.01);
    EXPECT_NEAR(frame.back().u, 165, 0.01);
    Rest(menu, At(10));  // male voices on, while off
    frame = Drawn(menu);
    EXPECT_NEAR(frame.back().v, 76, 0.01);
    Rest(menu, At(1));  // the page's own tab
    frame = Drawn(menu);
    EXPECT_NEAR(frame.back().v, 281, 0.01);
    EXPECT_NEAR(frame.back().u, 196, 0.01);
}

TEST_F(ConfigTest, DirectionKeysFollowThePageTables) {
    OpenPage(0);
    PressKeys(menu, {{&InputScript::down, 3}, {&InputScript::up, 13}, {&InputScript::keyLeft, 12},
                     {&InputScript::up, 8}, {&InputScript::keyRight, 9}, {&InputScript::down, 13},
                     {&InputScript::down, 3}, {&InputScript::down, 0}, {&InputScript::keyLeft, 2}});
    Pick(1);  // to the sound page
    PressKeys(menu, {{&InputScript::down, 4}, {&InputScript::keyRight, 5}, {&InputScript::up, 2},
                     {&InputScript::down, 5}});
    Rest(menu, At(20));  // a level button: every key leads to close
    PressKeys(menu, {{&InputScript::keyLeft, 3}});
    Pick(2);  // to the motion device page, device off
    PressKeys(menu, {{&InputScript::down, 5}, {&InputScript::up, 2}, {&InputScript::down, 5},
                     {&InputScript::keyLeft, 4}});
}

TEST_F(ConfigTest, PageChosenFromOutsideAndTabsLoadTheirPictures) {
    SetPageNo(7);  // no such page: the general page opens
    MENU::Menus().config.page = 7;
    menu.page = 7;
    ASSERT_EQ(menu.Init(&device, &engine), 1);
    EXPECT_EQ(menu.Page(), 0);
    engine.opened.clear();
    Pick(2);
    EXPECT_EQ(menu.Page(), 2);
    ASSERT_GE(engine.opened.size(), 3u);
    EXPECT_EQ(engine.opened[0], u"System/Option/Option_SomCon.png");
    EXPECT_EQ(engine.opened[1], u"System/Option/Option_SomCon_Chip.png");
    EXPECT_EQ(engine.opened[2], u"System/Option/Option_SomCon.cmap");
    SetPageNo(0);
}

// A page whose picture fails, picked by its tab or asked for from outside: the
// page shown before stays (else the first page that loads) and its tabs still
// work. The failure names the picture: a missing one is named by the framework
// as it tries to open it, a damaged one by the screen.
TEST_F(ConfigTest, APageWhosePictureFailsLeavesThePageShownBefore) {
    const std::u16string sound = u"System/Option/Option_Sound.png";
    const struct {
        const char* what;
        std::set<std::u16string>* failing;
        std::u16string line;
    } cases[] = {
        {"missing", &engine.missingFiles, u"ファイル「%s」を開けません。\n|" + sound},
        {"damaged", &engine.brokenPictures, u"設定画面のページ「%s」を表示できません。\n|" + sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.failing->insert(sound);
        engine.logged.clear();
        OpenPage(2);
        EXPECT_EQ(Pick(1), 1);  // the sound tab
        EXPECT_EQ(menu.Page(), 2);
        EXPECT_FALSE(Drawn(menu).empty()) << "the device page is drawn";
        EXPECT_EQ(Pick(0), 1);
        EXPECT_EQ(menu.Page(), 0) << "its tabs work";
        menu.Term();
        menu.page = 1;
        ASSERT_EQ(menu.Init(&device, &engine), 1);
        EXPECT_EQ(menu.Page(), 0);
        menu.Term();
        std::set<std::u16string> naming;
        for (const auto& line : engine.logged)
            if (line.find(sound) != std::u16string::npos) naming.insert(line);
        EXPECT_EQ(naming, std::set<std::u16string>{c.line});
        c.failing->clear();
    }
}

TEST_F(ConfigTest, PortItemsNeedADeviceAndSwitchingOnWithoutOneEndsTheScreen) {
    OpenPage(2);
    EXPECT_EQ(Pick(6), 1);  // port buttons are unavailable while off
    EXPECT_TRUE(engine.sounds.empty());
    EXPECT_EQ(Pick(4), 0);  // on: no device answers
    EXPECT_EQ(menu.deviceError, 1);
    EXPECT_EQ(menu.useSom, 0);
    EXPECT_EQ(menu.deviceInUse, 0);
    EXPECT_TRUE(engine.menuRequests.empty());
}

}  // namespace
}  // namespace menutest

namespace menutest {
namespace {

TEST(ConfigPortEntries, ARefusedEntryLeavesItsPortWithoutADevice) {
    ConfigMenu menu;
    FakeConfig settings;
    settings.strings[u"SomConPort1"] = u"/dev/tty";
    settings.strings[u"SomConPort2"] = u"/dev/null";
    settings.strings[u"SomConPort3"] = u"/dev/ttyUSB1";
    settings.strings[u"SomConPort4"] = u"/dev/ttyS\u00e93";
    settings.strings[u"SomConPort5"] = u"/dev/zero";
    menu.LoadSettings(&settings);
    EXPECT_EQ(menu.Port().PortPath(0), "");
    EXPECT_EQ(menu.Port().PortPath(1), "");
    EXPECT_EQ(menu.Port().PortPath(2), "/dev/ttyUSB1");
    EXPECT_EQ(menu.Port().PortPath(3), "");
    EXPECT_EQ(menu.Port().PortPath(4), "");
    // Ports without an entry keep their usual device.
    EXPECT_EQ(menu.Port().PortPath(5), "/dev/ttyS5");
    // A port without a device opens nothing.
    EXPECT_FALSE(menu.Port().Open(0));
}

}  // namespace
}  // namespace menutest
