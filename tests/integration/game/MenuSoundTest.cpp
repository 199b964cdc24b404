// The sounds of the title side as a player hears them: the title's music from
// the moment the title opens, a click when a menu item is chosen, and the
// menus' own music after it.

#include <gtest/gtest.h>

#include "platform/window/VirtualKeys.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

using MenuSoundTest = PlayTest;

TEST_F(MenuSoundTest, TitleMusicWithinASecondAndAClickOnAChosenItem) {
    ASSERT_TRUE(StartProgram(GamePlan{}));
    ASSERT_TRUE(WaitForTitle());
    const CapturedMix& mix = run.Mix();
    const size_t opened = mix.Frames();
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(mix.Hears(kTitleTone, opened, opened + mix.FramesOf(1000)))
        << "the title's music within a second; its level " << mix.ToneLevel(kTitleTone, opened, mix.FramesOf(1000));
    EXPECT_TRUE(Shows(colour::kTitleScreen, kRightX));
    EXPECT_TRUE(Shows(colour::kTitleBackground, kLeftX));

    // "Load", the title's second item: chosen with the decide key, it clicks.
    run.Key(wnd::VK_RIGHT);
    ASSERT_TRUE(run.RunFor(100));
    run.Key(wnd::VK_RIGHT);
    ASSERT_TRUE(run.RunFor(100));
    const size_t pressed = mix.Frames();
    EXPECT_FALSE(mix.Hears(kClickTone, opened, pressed)) << "no click before the choice";
    run.Key(wnd::VK_RETURN);
    ASSERT_TRUE(run.RunUntil([&] { return run.Mode() == 3 && run.Menu() != nullptr; }));
    EXPECT_TRUE(mix.Hears(kClickTone, pressed, pressed + mix.FramesOf(500))) << "the click of the choice";

    // The load screen, with the menus' music.
    const size_t loadScreen = mix.Frames();
    ASSERT_TRUE(run.RunFor(1000));
    EXPECT_TRUE(Shows(colour::kLoadScreen));
    EXPECT_TRUE(mix.Hears(kMenuTone, loadScreen, mix.Frames()));
    EXPECT_FALSE(mix.Hears(kTitleTone, loadScreen, mix.Frames())) << "the title's music has stopped";
}

}  // namespace
}  // namespace integration
