// The X server going away under the real program's window: at the title (the
// main thread draws the frames) and in play (the main thread waits for input
// while the engine thread draws and wakes it for each frame). The program ends
// within seconds the way a termination request ends it, its user settings and
// flag file written, and never waits on the dead connection.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/frame/config/Config.h"
#include "tests/frame/app/ProgramLaunch.h"
#include "tests/support/SkipOrFail.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window is centred on the 1024 x 768 screen; the title's "New Game"
// button is at (170, 372) of the content area, 75 rows below the window's top.
constexpr int kNewGameX = (1024 - 800) / 2 + 170;
constexpr int kNewGameY = (768 - 600) / 2 + 75 + 372;

// Whether the program's error output holds the text, waiting for it while the
// program runs (at most `seconds`); `meanwhile` runs between looks.
bool WaitForOutput(const fs::path& errors, const std::string& text, int seconds,
                   const std::function<void()>& meanwhile = {}) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (launch::ReadAll(errors).find(text) == std::string::npos) {
        if (Clock::now() > end) return false;
        if (meanwhile) meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A click on the title's first button, the pointer resting on it first.
void ClickNewGame() {
    xtest::XDo({"mousemove", "--sync", std::to_string(kNewGameX), std::to_string(kNewGameY)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    xtest::XDo({"mousemove", "--sync", std::to_string(kNewGameX + 1), std::to_string(kNewGameY)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    xtest::XDo({"click", "1"});
}

TEST(LostDisplay, TheProgramEndsWithItsSettingsSavedWhenTheXServerGoesAway) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    const struct {
        const char* what;
        bool inPlay;
    } cases[] = {{"at the title", false}, {"in play", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xtest::VirtualDisplay display;
        ASSERT_TRUE(display.Start());
        launch::GameFolder g("lost-display");
        ASSERT_TRUE(g.Ready()) << g.Error();
        std::vector<std::string> env = display.ProgramEnvironment();
        // The trace lines tell when the title and the first scene are loaded.
        env.insert(env.end(), {"MERIDALUNE_HEADLESS=0", "MERIDALUNE_TRACE=1"});
        const fs::path errors = g.Root() / "stderr.txt";
        const pid_t pid = launch::Spawn(g.Root(), env, errors);
        ASSERT_GT(pid, 0);
        const bool ready = WaitForOutput(errors, "Title/Title.png", 90) &&
                           (!c.inPlay || WaitForOutput(errors, "00-01-A00", 90, &ClickNewGame));
        if (!ready) {
            launch::Kill(pid);
            g.Keep();
            FAIL() << "the window did not come to the " << (c.inPlay ? "game" : "title") << ": "
                   << launch::ReadAll(errors);
        }

        display.Kill();
        const int code = launch::WaitExit(pid, 30);
        const std::string err = launch::ReadAll(errors);
        EXPECT_EQ(code, 0) << "the program ends within seconds; " << err;
        EXPECT_NE(err.find("meridalune: the connection to the display was lost; the program ends\n"),
                  std::string::npos)
            << err;
        std::u16string settings;
        EXPECT_EQ(Config::DecodeFile(launch::ReadAll(g.Root() / "Config.DAT"), &settings), ConfigFileRead::Ok);
        EXPECT_NE(settings.find(u"[BgmVolume]"), std::u16string::npos) << "the settings were saved";
        EXPECT_TRUE(fs::exists(g.Root() / "Save" / "Flag.dat")) << "the flag file was written";
        EXPECT_EQ(err.find("threads still running"), std::string::npos) << err;
        if (HasFailure()) g.Keep();
    }
}

}  // namespace
