#pragma once
// The real program run inside the test's process, the test's thread acting as
// its main thread: start-up in the program's order over a game folder, every
// part of the script engine installed (mode driver, engine thread, in-game
// states, script layers, message window), the real menu and route libraries,
// the headless window with input injected as device events, frames kept in
// memory, and the sound base playing into the null sink, which captures the mix.
//
// Time is the test's: every program thread reads one clock that moves only when
// the test steps it. A step moves the clock (one tick of the engine by
// default), runs one pass of the main loop, waits until the engine thread has
// done its work for the new time, the pictures a script asked for are decoded
// and every movie has its next frames decoded, every sound player has carried
// out what it was asked, and then mixes the sound up to the new time. So what the program
// does, draws and sounds depends on the clock only, not on how fast the machine
// is, and a test waits on conditions of the program, never on fixed sleeps. A
// thread that does not get there within a generous real time has stalled: the
// step fails the test, and the run takes no more steps.
// The menu library keeps its own copy of the time helpers, which read the
// system's clock: its few timers of its own (the feeling-gauge popup's bars and
// countdown, the menu bar's gauge) run on real time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/frame/app/InstallInfo.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Clock.h"
#include "tests/integration/support/CapturedMix.h"

struct IMenuBase;

namespace FILM {
class FILMEngine;
}

namespace integration {

// The clock of the run: it moves when stepped, or follows real time once set
// free (the shut-down waits as the program would).
class RunClock final : public ClockSource {
public:
    uint64_t NowMicros() override;
    // Held, it moves only in Advance (the waits of the program need not look
    // at it in between); free, it moves by itself.
    bool NotifiesMoves() const override { return !m_free.load(); }
    void Advance(uint64_t micros) {
        m_now += micros;
        NotifyClockMoved();
    }
    void SetFree();
    // Back under the test's hand, from the time it shows now.
    void Hold();

private:
    std::atomic<uint64_t> m_now{10'000'000};
    std::atomic<bool> m_free{false};
    std::atomic<uint64_t> m_freeSince{0};
};

// The last frame the program presented, safe to read while it draws. Like a
// window, it shows a frame the device found unchanged once more without its
// pixels, so the device's record of unchanged frames is in play as in a run
// of the program.
class FrameStore {
public:
    void Keep(const uint32_t* pixels, int width, int height, int pitch);
    // The frame kept last is shown once more; false when there is none.
    bool Repeat();
    // Frames presented, repeats included.
    uint64_t Count() const { return m_count.load(); }
    // 0xRRGGBB at (x, y) of the last frame; 0 before the first one.
    uint32_t Pixel(int x, int y) const;
    bool WritePng(const std::string& path) const;

private:
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    std::atomic<uint64_t> m_count{0};
};

struct RunOptions {
    // User settings stored before the engine starts (the sound levels at full).
    std::map<std::u16string, int> ints = {{u"BgmVolume", 10}, {u"SeVolume", 10}, {u"VoiceVolume", 10}};
    std::map<std::u16string, std::u16string> strings;
};

class ProgramRun {
public:
    // One tick of the engine clock at speed 1, a hair long.
    static constexpr uint64_t kTickMicros = 41667;

    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Starts the program over the game folder (its packs in "<folder>/Packs");
    // false with *error set when start-up fails.
    bool Start(const std::string& folder, const RunOptions& options, std::string* error);
    // Ends the program the way a termination request does, and takes down what
    // Start set up. Also done by the destructor.
    void Finish();

    // One step (above); false once the program has ended, or once a thread of
    // the program stalled (a test failure). While a game runs a step moves the
    // clock by at least one tick.
    bool Step(uint64_t micros = kTickMicros);
    // One pass of the main loop's message pump, without moving the clock or
    // waiting for the program's threads: the input given so far reaches the
    // program (a key of the engine is posted to its thread). False once the
    // program has ended.
    bool Pump();
    // Steps until done() holds; false when it still does not after limitMs of
    // the run's clock (or the program ended).
    bool RunUntil(const std::function<bool()>& done, uint32_t limitMs = 60000);
    // Steps through ms of the run's clock.
    bool RunFor(uint32_t ms);
    // Waits, without moving the clock, until done() holds: for what the
    // program's threads do on their own (the game start up to its wait for the
    // clock, a paused game). Sends to the window are served meanwhile, as the
    // main loop does. False when it still does not after limitMs of real time.
    bool Await(const std::function<bool()>& done, uint32_t limitMs = 60000);

    // Presses and releases a key (a virtual-key code), with Ctrl or Alt held.
    void Key(uint32_t vk, bool ctrl = false, bool alt = false);
    // Moves the pointer to a point of the frame; presses and releases the left
    // button where it is. (A screen's highlight follows the pointer once it
    // rests: a step between the two.)
    void MoveTo(int x, int y);
    void Click();

    // ---- What the test looks at ----
    FILM::FILMEngine& Engine();
    // The mode driver's mode (-1 exit popup, 0 start, 1 game, 2 title, 3+ menus).
    int Mode();
    // The screen in the menu place and in the popup place (title side or in
    // game), or null.
    IMenuBase* Menu();
    IMenuBase* Popup();
    // An in-game screen or popup that takes input now: its place is filled and
    // the engine's menu state runs it.
    bool GameMenuOpen();
    bool GamePopupOpen();
    uint32_t Pixel(int x, int y) const { return m_frames.Pixel(x, y); }
    const FrameStore& Frames() const { return m_frames; }
    const CapturedMix& Mix() const { return m_mix; }
    uint64_t NowMicros() { return m_clock.NowMicros(); }
    uint64_t NowMs() { return m_clock.NowMicros() / 1000; }
    bool Ended() const { return m_ended; }

private:
    // Each waits until the program's threads have done the work of the new
    // time; false, with a test failure, when they do not within a generous
    // real time (a thread stalled). The engine thread: its pass at the new
    // time is done and its messages are taken.
    bool WaitForEngine();
    // Every picture being decoded is done and every movie holds the frames it
    // decodes ahead.
    static bool WaitForDecoding();
    // Every sound player has carried out its commands.
    static bool WaitForSoundPlayers();
    void MixUpToNow();

    RunClock m_clock;
    std::unique_ptr<ScopedClockSource> m_clockScope;
    NullAudioBackend m_sink{false};
    std::unique_ptr<ScopedAudioBackend> m_sinkScope;
    FrameStore m_frames;
    // The engine's pass count when its thread last presented a frame: the
    // frame was drawn in the pass after those.
    std::atomic<uint64_t> m_framePass{0};
    CapturedMix m_mix;
    InstallInfo m_install;
    std::string m_oldDirectory;
    bool m_started = false;
    bool m_ended = false;
    // A step found a thread of the program stalled: the run goes no further.
    bool m_stalled = false;
};

}  // namespace integration
