#pragma once
// The test fixture over one run of the program (ProgramRun) on a small game of
// its own (SmallGame), with the few moves every play starts with. The game's
// folder is removed after a passing test and kept after a failing one (or when
// MERIDALUNE_KEEP_PLAY is set), with the last frame as "last-frame.png".

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/integration/support/ProgramRun.h"
#include "tests/integration/support/SmallGame.h"

namespace integration {

// Points of the 800 x 600 frame: the middle of the content area's left and
// right halves.
constexpr int kLeftX = 200;
constexpr int kRightX = 600;
constexpr int kMiddleY = 300;

// Whether two colours (0xRRGGBB) differ by at most `tolerance` in each channel.
bool SameColour(uint32_t a, uint32_t b, int tolerance = 24);

class PlayTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the game and starts the program on it; false (and a test failure)
    // when either fails.
    bool StartProgram(const GamePlan& plan, const RunOptions& options = RunOptions());
    // Ends the program and starts it again on the same folder with the game
    // written anew from plan; what the program saved there stays.
    bool RestartProgram(const GamePlan& plan, const RunOptions& options = RunOptions());
    // In the game: running, not paused, its clock moving.
    bool GameGoesOn();
    // Runs until the title screen takes input.
    bool WaitForTitle();
    // From the title screen: its first item, "New Game", and on until the first
    // script is on screen (the engine's first tick done).
    bool NewGameFromTitle();
    // The colour of the frame at a point; whether it shows a colour there.
    uint32_t ColourAt(int x, int y) const { return run.Pixel(x, y); }
    bool Shows(uint32_t colour, int x = kRightX, int y = kMiddleY) const;
    // Where the program stands, for failure messages.
    std::string Describe();

    ProgramRun run;
    std::string folder;

private:
    // Writes the game into the folder and starts the program on it.
    bool WriteAndStart(const GamePlan& plan, const RunOptions& options);
};

}  // namespace integration
