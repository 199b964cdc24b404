// The engine's screen services: menu and popup places, the quit request, the
// display switches; its sounds' bookkeeping and the motion cue; the comment
// dialog's hand-over.

#include <gtest/gtest.h>

#include "GameEngine/film/objects/BgmSound.h"
#include "GameEngine/film/screens/CommentDialog.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "tests/film/screens/ScreenTestSupport.h"

using namespace screentest;
using FILM::ScreenServices;

// Sends the singleton ScreenServices' host callbacks to fixture members, so a test sets the engine
// state and start request and counts return dialogs, relayouts and sleep time.
class ServicesTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ScreenServices::Host host;
        host.state = [this] { return state; };
        host.startRequest = [this] { return startRequest; };
        host.openReturnDialog = [this](int kind) { returnDialogs.push_back(kind); };
        host.relayout = [this] { ++relayouts; };
        host.sleep = [this](uint32_t ms) { sleptMs += ms; };
        host.setting = [](const char16_t* key) {
            // Only the [PopupFile] key has a value; every other key gets an empty string.
            return std::u16string(key) == u"[PopupFile]" ? u"System/loading.png" : u"";
        };
        host.loadingRequested = [this] { return loading; };
        host.setLoadingRequested = [this](bool on) { loading = on; };
        services().SetHost(host);
    }
    void TearDown() override {
        // The host is cleared after CloseAll because its lambdas capture this fixture, and the
        // singleton outlives it.
        services().CloseAll();
        services().SetHost({});
        ScreenWorld::TearDown();
    }
    static ScreenServices& services() { return ScreenServices::Instance(); }

    // The tests use 0 as idle, 1 as a running game and 3 as in a menu.
    int state = 0;
    // -1 means no start request, so ShowLoadingScreen loads nothing.
    int startRequest = -1;
    bool loading = false;
    int relayouts = 0;
    uint32_t sleptMs = 0;
    std::vector<int> returnDialogs;
};

TEST_F(ServicesTest, MenuPlacesOpenRunAndClose) {
    // Closing with nothing open answers 0.
    EXPECT_EQ(services().CloseSystemMenu(), 0) << "nothing open";
    FakeScreen& title = lib->Screen(2);
    title.passes = 2;
    ASSERT_EQ(services().OpenSystemMenu(2), 1);
    EXPECT_EQ(title.inits, 1);
    // With passes = 2, the first pass keeps the menu running (1) and the second finishes it (0).
    EXPECT_EQ(services().ProcessSystemMenu(), 1);
    EXPECT_EQ(services().ProcessSystemMenu(), 0);
    EXPECT_EQ(services().CloseSystemMenu(), 1);
    EXPECT_EQ(title.terms, 1);
    EXPECT_EQ(services().GetMenu(), nullptr);

    // In game, request codes without a screen open nothing.
    EXPECT_EQ(services().OpenGameMenu(8), 0);
    // The library gives no screen for requests 0, 8 or above 10, so 8 opened nothing; 3 does.
    EXPECT_EQ(services().OpenGameMenu(3), 1);
    EXPECT_EQ(services().GetMenu(), &lib->GameScreen(3));
}

TEST_F(ServicesTest, QuitRequestByEngineState) {
    // Running game without a menu: the quit question opens.
    state = 1;
    services().RequestQuit(1);
    // One quit question, of kind 9, opened through the host.
    EXPECT_EQ(returnDialogs, std::vector<int>{9});
    // In a menu (state 3) only the open screen gets the close request.
    state = 3;
    services().OpenGameMenu(5);
    // Here the quit goes to the open screen as its close request and opens no dialog.
    services().RequestQuit(1);
    EXPECT_EQ(returnDialogs.size(), 1u);
    EXPECT_EQ(lib->GameScreen(5).closeRequest, 1);
    services().RequestQuit(0);
    // A quit of 0 withdraws the close request.
    EXPECT_EQ(lib->GameScreen(5).closeRequest, 0);
}

TEST_F(ServicesTest, FullScreenRequestWaitsWhenIdleAndRelaysOutInGame) {
    const int before = DX9GraphicBase::IsFullScreen();
    services().ApplyFullScreenRequest();
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), before) << "no request, no switch";

    lib->fullFlag = 1;
    // When idle, the switch clears the library's flag and waits 500 ms through the host's sleep,
    // without a relayout.
    services().ApplyFullScreenRequest();
    EXPECT_NE(DX9GraphicBase::IsFullScreen(), before);
    EXPECT_EQ(lib->fullFlag, 0);
    EXPECT_EQ(sleptMs, 500u);
    EXPECT_EQ(relayouts, 0);

    state = 1;
    lib->fullFlag = 1;
    // In a game the second request switches back to the starting mode, calls relayout and does not
    // wait.
    services().ApplyFullScreenRequest();
    EXPECT_EQ(DX9GraphicBase::IsFullScreen(), before);
    EXPECT_EQ(sleptMs, 500u) << "no wait while a game runs";
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(lib->vistaDisplay, 0);

    lib->wideFlag = 1;
    const int shape = DX9GraphicBase::GetDisplayType();
    // The wide request changes the display type, clears wideFlag and also relays out.
    services().ApplyWideRequest();
    EXPECT_NE(DX9GraphicBase::GetDisplayType(), shape);
    EXPECT_EQ(lib->wideFlag, 0);
    EXPECT_EQ(relayouts, 2);
}

TEST_F(ServicesTest, LoadingPictureWhileAStartRequestLoads) {
    // Written at the path that the host's [PopupFile] setting names.
    WriteFile("System/loading.png", FlatPng(8, 8, 0xFF0000FF));
    services().ShowLoadingScreen();
    EXPECT_FALSE(services().GetLoadingSheet().IsLoaded()) << "no start request";
    startRequest = 3;
    services().ShowLoadingScreen();
    // A start request (3) loads the picture and sets the host's loading flag.
    EXPECT_TRUE(loading);
    ASSERT_TRUE(services().GetLoadingSheet().IsLoaded());
    const uint64_t frames = target.FrameCount();
    services().RenderLoadingScreen();
    EXPECT_EQ(target.FrameCount(), frames + 1);
    // The flat 0xFF0000FF picture reads as 0x0000FF once alpha is dropped.
    EXPECT_EQ(PixelAt(400, 300), 0x0000FFu);
    loading = false;  // the engine finished loading
    services().RenderLoadingScreen();
    // When the host reports loading is over, the next render unloads the sheet instead.
    EXPECT_FALSE(services().GetLoadingSheet().IsLoaded());
}

TEST_F(ServicesTest, MotionCueStartsStopsAndEndsAtItsFrame) {
    // EngineSounds reaches the motion device through the library table, so every move and stop
    // shows up in lib->calls.
    FILM::EngineSounds sounds;
    sounds.SomMove(5, 100);
    EXPECT_EQ(sounds.IsSomActive(), 1);
    sounds.SomCheckEnd(99);
    sounds.SomPause();  // the engine paused: the device holds still
    sounds.SomResume();
    // Trace: SomMove(5, 100) records "SomMove 5"; frame 99 does nothing; pause records "SomStop";
    // resume moves again ("SomMove 5"); frame 100 records "SomStop" and ends the cue; frame 200
    // adds nothing.
    sounds.SomCheckEnd(100);
    EXPECT_EQ(sounds.IsSomActive(), 0);
    sounds.SomCheckEnd(200);
    EXPECT_EQ(lib->calls, (std::vector<std::string>{"SomMove 5", "SomStop", "SomMove 5", "SomStop"}));

    // A stop (a restart or a skip) ends the cue: the resume after it moves nothing.
    lib->calls.clear();
    sounds.SomMove(3, 100);
    sounds.SomPause();
    sounds.SomStop();
    sounds.SomResume();
    EXPECT_EQ(sounds.IsSomActive(), 0);
    // The pause records one stop and the explicit stop another, and the resume after them records
    // nothing.
    EXPECT_EQ(lib->calls, (std::vector<std::string>{"SomMove 3", "SomStop", "SomStop"}));

    // Without a device the cue never stops by its frame.
    lib->calls.clear();
    // A zero somFlag is what every motion callback answers from here on.
    lib->somFlag = 0;
    sounds.SomMove(2, 10);
    sounds.SomCheckEnd(50);
    // With the device answering 0, a check past the end frame (50 > 10) leaves the cue active.
    EXPECT_EQ(sounds.IsSomActive(), 1);
}

TEST_F(ServicesTest, StoryMusicQueueAndSystemSounds) {
    FILM::EngineSounds sounds;
    // The first host callback gives a file name only for kind 1; the second always returns 1.0f.
    sounds.SetHost({[](int kind) { return kind == 1 ? std::u16string(u"SysSe/none") : std::u16string(); },
                    [] { return 1.0f; }});
    // With nothing playing, empty requests answer 0.
    EXPECT_EQ(sounds.PlaySystemBgm(u""), 0);
    EXPECT_EQ(sounds.StopSystemBgm(), 0);
    EXPECT_EQ(sounds.PauseBgm(), 0);
    sounds.PlaySystemSe(7);  // no such kind
    sounds.PlaySystemSe(1);  // a file that does not load plays nothing
    // Neither the unknown kind nor the unloadable file takes a channel.
    for (int i = 0; i < FILM::EngineSounds::kSeChannels; ++i) EXPECT_EQ(sounds.GetSeChannel(i), nullptr);

    // A track waits in the queue until its start frame.
    auto* first = new FILMOBJ::BgmSound(10, 500, FILMOBJ::BgmSound::kKindMusic);
    // The track starts at frame 10 and ends at 500.
    sounds.QueueBgm(u"BGM/theme", 0.0f, first);
    // Before its start frame the queue reports 1 but nothing becomes current.
    EXPECT_EQ(sounds.StartQueuedBgm(5), 1);
    EXPECT_EQ(sounds.GetCurrentTrack(), nullptr);
    EXPECT_EQ(sounds.StartQueuedBgm(10), 1);
    EXPECT_EQ(sounds.GetCurrentTrack(), first);
    // The same name again (any case): the track plays on with the new end.
    sounds.QueueBgm(u"bgm/THEME", 0.0f, new FILMOBJ::BgmSound(0, 900, FILMOBJ::BgmSound::kKindMusic));
    EXPECT_EQ(sounds.GetQueuedCount(), 0u);
    // The name compares regardless of case: the second object's end frame (900) moves to the
    // playing track, and nothing stays queued.
    EXPECT_EQ(first->GetEndFrame(), 900u);
    // A new track fades the old one for 48 frames.
    auto* second = new FILMOBJ::BgmSound(20, 900, FILMOBJ::BgmSound::kKindMusic);
    sounds.QueueBgm(u"BGM/other", 0.0f, second);
    sounds.StartQueuedBgm(20);
    EXPECT_EQ(sounds.GetCurrentTrack(), second);
    EXPECT_EQ(sounds.GetFadingTrack(), first);
    // The fade began at frame 20, so frame 68 is 48 frames in and still fading, and frame 69 ends
    // it.
    sounds.FadeBgmStep(68);
    EXPECT_EQ(sounds.GetFadingTrack(), first) << "d = 48 still fades";
    sounds.FadeBgmStep(69);
    EXPECT_EQ(sounds.GetFadingTrack(), nullptr);
    // A stop without fade drops the current track and the queue.
    sounds.QueueBgm(u"BGM/third", 0.0f, new FILMOBJ::BgmSound(1000, 2000, FILMOBJ::BgmSound::kKindMusic));
    sounds.StopBgmNow(30, 0);
    // StopBgmNow with 0 drops both the current track and the queued one that had not reached its
    // start frame (1000).
    EXPECT_EQ(sounds.GetCurrentTrack(), nullptr);
    EXPECT_EQ(sounds.GetQueuedCount(), 0u);
}

namespace {
// Scripted answers of the dialog.
class ScriptedInput final : public FILM::ICommentInput {
public:
    bool Run(const FILM::CommentDialogTexts& t, const std::u16string& initial, std::u16string* typed) override {
        // Keeps the texts and the initial comment the dialog showed, writes the scripted answer
        // and reports ok as the dialog's result.
        texts = &t;
        shownWith = initial;
        *typed = answer;
        return ok;
    }
    bool ok = true;
    std::u16string answer;
    std::u16string shownWith;
    const FILM::CommentDialogTexts* texts = nullptr;
};
}  // namespace

TEST_F(ServicesTest, CommentDialogHandsOverOnlyOnOk) {
    ScriptedInput input;
    auto& dialog = FILM::CommentDialog::Instance();
    // The input must be installed before the dialog runs.
    dialog.Install(&input);

    // What the engine thread's request leaves for the main thread.
    input.ok = false;
    input.answer = u"typed then cancelled";
    dialog.Open(u"old comment");
    // Open only stores the old comment; the dialog runs on RunOnMainThread.
    dialog.RunOnMainThread();
    EXPECT_EQ(input.shownWith, u"old comment");
    EXPECT_TRUE(lib->comments.empty()) << "cancel hands nothing over";

    input.ok = true;
    input.answer = u"";
    // A second run without a new Open still shows the dialog, and with ok an empty answer is
    // handed over as one empty comment.
    dialog.RunOnMainThread();
    ASSERT_EQ(lib->comments.size(), 1u);
    EXPECT_EQ(lib->comments[0], u"");
    // The test pins the resource id of the texts at 115.
    EXPECT_EQ(input.texts->resource, 115);

    dialog.SetEnglish(true);
    input.answer = std::u16string(130, u'a');
    dialog.RunOnMainThread();
    EXPECT_EQ(input.texts->prompt, u"Insert comments (120 characters or less)");
    // A 130-unit answer is cut to 120 before it reaches the library's CommentSet.
    EXPECT_EQ(lib->comments.back(), std::u16string(120, u'a'));
    dialog.SetEnglish(false);
    // The dialog is a singleton, so English mode and the input are reset for later tests.
    dialog.Uninstall();
}

TEST(CommentLimitTest, CutsAtOneHundredTwentyBytesOnCharacterBoundaries) {
    struct Case {
        std::u16string typed, handed;
    } cases[] = {
        {u"", u""},
        {std::u16string(120, u'x'), std::u16string(120, u'x')},
        {std::u16string(121, u'x'), std::u16string(120, u'x')},
        {std::u16string(60, u'あ'), std::u16string(60, u'あ')},  // 120 bytes
        {std::u16string(61, u'あ'), std::u16string(60, u'あ')},
        {u"a" + std::u16string(60, u'あ'), u"a" + std::u16string(59, u'あ')},  // no half character
    };
    // An ASCII unit counts one byte and u'あ' two, as the 120-byte row of 60 shows; "a" plus 60 of
    // them is 121 bytes, and since half a character cannot stay, the cut keeps 1 + 59 × 2 = 119
    // bytes.
    for (const Case& c : cases) EXPECT_EQ(FILM::CommentDialog::LimitComment(c.typed), c.handed);
}
