/*
 * Fixture steps for one test's run of the program. StartProgram makes a fresh folder under the
 * temporary directory, and WriteAndStart writes the game there and starts ProgramRun on it.
 * RestartProgram reuses that folder. The play helpers step the run until engine conditions hold.
 * TearDown finishes the run, then removes the folder or keeps it with the last frame.
 */
#include "tests/integration/support/PlayTest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/window/VirtualKeys.h"

namespace integration {

namespace fs = std::filesystem;

bool SameColour(uint32_t a, uint32_t b, int tolerance) {
    // The shifts 0, 8 and 16 take blue, green and red, so the top byte is ignored. For example,
    // 0x102030 and 0x283848 differ by 24 in each channel and match at the default tolerance.
    for (int shift : {0, 8, 16}) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

bool PlayTest::StartProgram(const GamePlan& plan, const RunOptions& options) {
    // The process id together with this counter keeps folder names apart between tests in one
    // process and between processes run at once.
    static int count = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = (fs::temp_directory_path() / ("meridalune-integration-" + std::to_string(getpid()) + "-" +
                                           std::to_string(++count) + "-" + test->name()))
                 .string();
    // Clears whatever an earlier run left under the same name before the game is written.
    fs::remove_all(folder);
    return WriteAndStart(plan, options);
}

bool PlayTest::RestartProgram(const GamePlan& plan, const RunOptions& options) {
    // The first program ends before the game is rewritten. The folder is not cleared, so what it
    // saved stays.
    run.Finish();
    return WriteAndStart(plan, options);
}

bool PlayTest::WriteAndStart(const GamePlan& plan, const RunOptions& options) {
    std::string error;
    if (!WriteSmallGame(folder, plan, &error)) {
        ADD_FAILURE() << "the game could not be written: " << error;
        return false;
    }
    if (!run.Start(folder, options, &error)) {
        ADD_FAILURE() << "the program did not start: " << error;
        return false;
    }
    return true;
}

bool PlayTest::GameGoesOn() {
    FILM::FILMEngine& e = run.Engine();
    if (!run.RunUntil([&] { return e.GetState() == FILM::kStateRunning && e.GetPauseCount() == 0; })) return false;
    const uint64_t ticks = e.GetTicksDone();
    // At kTickMicros, about 41.7 ms, 500 ms of clock is about 12 ticks, so more than 5 shows the
    // clock really moving.
    return run.RunFor(500) && e.GetTicksDone() > ticks + 5;
}

void PlayTest::TearDown() {
    run.Finish();
    if (folder.empty()) return;
    // The environment variable keeps the folder when it is set at all, whatever its value.
    const bool keep = HasFailure() || std::getenv("MERIDALUNE_KEEP_PLAY");
    if (keep) {
        run.Frames().WritePng((fs::path(folder) / "last-frame.png").string());
        std::fprintf(stderr, "the game's folder is kept: %s\n", folder.c_str());
        return;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

bool PlayTest::WaitForTitle() {
    return run.RunUntil([&] { return run.Mode() == 2 && run.Menu() != nullptr; });
}

bool PlayTest::NewGameFromTitle() {
    if (!WaitForTitle()) return false;
    run.Key(wnd::VK_RIGHT);
    // The step between the keys lets the first key reach the program before the return key.
    run.Step();
    run.Key(wnd::VK_RETURN);
    // Taken after the keys, so reaching mode 1 is not enough: the engine must also finish a
    // further tick.
    const uint64_t ticks = run.Engine().GetTicksDone();
    return run.RunUntil([&] { return run.Mode() == 1 && run.Engine().GetTicksDone() > ticks; });
}

std::string PlayTest::Describe() {
    FILM::FILMEngine& e = run.Engine();
    char text[256];
    // snprintf cuts the text at 255 characters.
    std::snprintf(text, sizeof text,
                  "mode %d, engine state %d step %d popup step %d kind %d, paused %d, menu %s, popup %s, "
                  "colours %06x %06x, %s, clock %llu ms",
                  run.Mode(), e.GetState(), e.GetSubstate(), e.GetPopupStep(), e.GetPopupKind(), e.GetPauseCount(),
                  run.Menu() ? "open" : "none", run.Popup() ? "open" : "none", ColourAt(kLeftX, kMiddleY),
                  ColourAt(kRightX, kMiddleY), run.Ended() ? "ended" : "running",
                  static_cast<unsigned long long>(run.NowMs()));
    return text;
}

bool PlayTest::Shows(uint32_t colour, int x, int y) const { return SameColour(ColourAt(x, y), colour); }

}  // namespace integration
