// A message box up when the program must end: a termination signal, or the X
// server going away, while the box waits for the player. The box is left with
// its cautious answer and the program ends within seconds the usual way, its
// settings saved, whether the box came from the main thread (the title's
// settings screen could not save the settings) or from the engine thread (a
// save in play failed). The real program in a real window, with the renderer
// a player gets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/frame/app/WindowedRun.h"
#include "tests/support/SkipOrFail.h"

namespace {

namespace fs = std::filesystem;
using windowed::WindowedRun;

// SDL draws its boxes on a dark grey.
constexpr uint32_t kBoxGrey = 0x383635;

// Whether the screen shows a box (a good part of it that grey), waiting for it
// at most `seconds`.
bool BoxOnScreen(const xtest::VirtualDisplay& display, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        xtest::Screen s;
        if (display.ReadScreen(&s)) {
            size_t grey = 0;
            for (uint32_t p : s.pixels) grey += (p & 0xFFFFFF) == kBoxGrey;
            if (grey > 10000) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(BoxAtEnd, TheProgramEndsWithinSecondsWithItsSettingsSaved) {
    if (!xtest::Available()) ML_SKIP_OR_FAIL(xtest::kMissing);
    if (!xtest::HasFonts()) ML_SKIP_OR_FAIL(xtest::kNoFonts);
    const struct {
        const char* what;
        bool inPlay;      // the box of a failed save in play; else of the settings at the title
        bool serverGone;  // the X server goes away; else a termination signal
    } cases[] = {
        {"the settings not saved at the title, a termination signal", false, false},
        {"a save in play failed, a termination signal", true, false},
        {"a save in play failed, the X server gone", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowedRun run("box-at-end", xtest::Renderer::Default);
        // The first slot cannot be written: a folder stands in its way.
        ASSERT_TRUE(run.Start([](const fs::path& root) { fs::create_directories(root / "Save" / "Slot00.dat"); }));
        ASSERT_TRUE(run.WaitForOutput("Title/Title.png", 90)) << run.Output();
        const fs::path settingsFile = run.Root() / "Config.DAT";
        if (c.inPlay) {
            ASSERT_TRUE(run.ClickUntil(windowed::kNewGame, "00-01-A00")) << run.Output();
            // The menu bar comes with the pointer on it.
            ASSERT_TRUE(run.WaitForOutput("SaveLoad/SaveLoad.cmap", 90, [] {
                WindowedRun::Move(windowed::kMenuBar);
                WindowedRun::Click(windowed::kBarSave);
            })) << run.Output();
            ASSERT_TRUE(run.ClickUntil(windowed::kFirstRow, "[Script Engine] The game could not be saved"))
                << run.Output();
        } else {
            ASSERT_TRUE(run.ClickUntil(windowed::kSettings, "Option/Option_Def.cmap")) << run.Output();
            // Closed, the settings screen saves the settings, which a folder keeps from it.
            fs::remove(settingsFile);
            fs::create_directory(settingsFile);
            ASSERT_TRUE(run.ClickUntil(windowed::kAnywhere, "[Script Engine] The settings could not be saved", 3))
                << run.Output();
        }
        ASSERT_TRUE(BoxOnScreen(run.Display(), 60)) << "the box is up; " << run.Output();
        // Nothing stands in the way of the settings at the end.
        if (fs::is_directory(settingsFile)) fs::remove(settingsFile);

        if (c.serverGone)
            run.Display().Kill();
        else
            run.Terminate();
        const int code = run.WaitExit(30);
        const std::string err = run.Output();
        EXPECT_EQ(code, 0) << "the program ends within seconds; " << err;
        EXPECT_TRUE(run.SettingsSaved()) << err;
        if (c.serverGone) {
            EXPECT_NE(err.find("meridalune: the connection to the display was lost; the program ends\n"),
                      std::string::npos)
                << err;
        }
    }
}

}  // namespace
