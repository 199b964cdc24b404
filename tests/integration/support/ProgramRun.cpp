#include "tests/integration/support/ProgramRun.h"

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "GameEngine/film/assembly/EngineAssembly.h"
#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/modes/ExecModule.h"
#include "GameEngine/film/objects/ImageChar.h"
#include "GameEngine/media/movie/wmvLoader.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/frame/app/CpuInfo.h"
#include "GameEngine/frame/app/EngineStartup.h"
#include "GameEngine/frame/app/OsVersion.h"
#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/registry/Registory.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/media/sound/DX8WaveBase.h"
#include "common/PanelryExports.h"
#include "platform/core/Text.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/window/DeviceInput.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/InputScript.h"
#include "platform/window/WindowSystem.h"

namespace integration {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Real time a step waits at most for the engine thread to do the work of the
// new time (at a game start that takes loading the script and the start's own
// wait), for the pictures and movies being decoded and for the sound players.
// Generous, so that no loaded machine reaches it: a thread that does is
// stalled, and the step fails the test.
constexpr auto kStallWait = std::chrono::seconds(30);
constexpr uint32_t kLockstepWaitMs = 2000;
constexpr auto kPoll = std::chrono::microseconds(200);

// Runs `work`, which waits for the program's threads to end. One that has
// not returned after twice kStallWait ends the test process with a line naming
// `what`: a thread that never ends is a failure that says so, not a test that
// hangs until ctest ends it without a word.
void EndedInTime(const char* what, const std::function<void()>& work) {
    const auto limit = 2 * kStallWait;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> held(lock);
        if (changed.wait_for(held, limit, [&] { return done; })) return;
        std::fprintf(stderr, "stalled: %s has not ended after %lld s of real time; the test ends here\n", what,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        std::fflush(stderr);
        std::abort();
    });
    work();
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    changed.notify_one();
    watch.join();
}

uint64_t SteadyMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
                        .count());
}

// The headless window system, its frames kept in the run's frame store; for
// the frames the engine thread presents, the passes it had done before.
class RunBackend final : public wnd::HeadlessBackend {
public:
    RunBackend(FrameStore* frames, std::atomic<uint64_t>* framePass) : m_frames(frames), m_framePass(framePass) {}
    std::unique_ptr<IPresentTarget> CreatePresentTarget(wnd::Handle) override {
        return std::make_unique<Target>(m_frames, m_framePass);
    }

private:
    class Target final : public IPresentTarget {
    public:
        Target(FrameStore* frames, std::atomic<uint64_t>* framePass) : m_frames(frames), m_framePass(framePass) {}
        bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) override {
            m_frames->Keep(pixels, width, height, pitch);
            Presented();
            return true;
        }
        bool RepeatFrame() override {
            if (!m_frames->Repeat()) return false;
            Presented();
            return true;
        }

    private:
        void Presented() {
            FILM::FILMEngine& engine = FILM::FILMEngine::Instance();
            if (Thread::Current() == &static_cast<Thread&>(engine)) *m_framePass = engine.GetPassCount();
        }
        FrameStore* m_frames;
        std::atomic<uint64_t>* m_framePass;
    };
    FrameStore* m_frames;
    std::atomic<uint64_t>* m_framePass;
};

}  // namespace

// ---- Clock and frames ----

uint64_t RunClock::NowMicros() {
    if (!m_free.load()) return m_now.load();
    return m_now.load() + (SteadyMicros() - m_freeSince.load());
}

void RunClock::SetFree() {
    if (m_free.load()) return;
    m_freeSince = SteadyMicros();
    m_free = true;
    NotifyClockMoved();
}

void RunClock::Hold() {
    if (!m_free.load()) return;
    m_now = NowMicros();
    m_free = false;
}

void FrameStore::Keep(const uint32_t* pixels, int width, int height, int pitch) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_width = width;
        m_height = height;
        m_pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                size_t(y) * size_t(pitch));
            std::copy(row, row + width, m_pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(width)));
        }
    }
    ++m_count;
}

bool FrameStore::Repeat() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pixels.empty()) return false;
    }
    ++m_count;
    return true;
}

uint32_t FrameStore::Pixel(int x, int y) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)] & 0xFFFFFFu;
}

bool FrameStore::WritePng(const std::string& path) const {
    MemoryPresentTarget target;
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_pixels.empty() && target.PresentFrame(m_pixels.data(), m_width, m_height, m_width * 4) &&
           target.WritePng(path);
}

// ---- The run ----

ProgramRun::ProgramRun() = default;

ProgramRun::~ProgramRun() { Finish(); }

bool ProgramRun::Start(const std::string& folder, const RunOptions& options, std::string* error) {
    auto fail = [error](const std::string& why) {
        *error = why;
        return false;
    };
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "home", ec);
    // The registry store and anything else the user's folders hold stay inside the game folder.
    setenv("XDG_CONFIG_HOME", (fs::path(folder) / "home").c_str(), 1);
    setenv("HOME", (fs::path(folder) / "home").c_str(), 1);
    m_oldDirectory = fs::current_path().string();
    fs::current_path(folder, ec);
    if (ec) return fail("cannot enter " + folder + ": " + ec.message());
    SetModuleDirectory(Utf8ToWide(folder));
    SetStartDirectory(Utf8ToWide(folder));

    // A run started again after Finish has its clock under the test's hand
    // again: moving with real time, a loaded machine would let input latches
    // and fades run out between two steps.
    m_ended = false;
    m_stalled = false;
    m_clock.Hold();
    // The menu library stays loaded from one run to the next in this process:
    // a quit answered yes in the last run must not end this one as it starts.
    ResetFlag();
    m_clockScope = std::make_unique<ScopedClockSource>(&m_clock);
    m_sink.SetLockstep(true, kLockstepWaitMs);
    m_sink.SetCapture(true);
    m_sinkScope = std::make_unique<ScopedAudioBackend>(&m_sink);
    wnd::ResetWindowSystem();
    wnd::SetBackend(std::make_unique<RunBackend>(&m_frames, &m_framePass));
    ClearMessageRegistry();
    ResetEngineSettings();
    m_started = true;

    // The program's own order (its entry point).
    InitCpuInfo();
    InitOsVersion();
    if (!LoadEngineSettings(nullptr)) return fail("cannot load the engine settings");
    for (const auto& [key, value] : options.ints) Config::Instance().SetInt(key.c_str(), value);
    for (const auto& [key, value] : options.strings) Config::Instance().SetString(key.c_str(), value.c_str());
    if (!Registory::Instance().Init()) return fail("cannot open the registry");
    m_install.Init();
    InstallVersion = m_install.GetVersion();
    InstallScript = m_install.GetScript();
    if (!CreateScriptWindow(nullptr, &MainWindowProc)) return fail("cannot create the main window");
    FILM::InstallEngineParts();
    if (!InitializeEngine(&m_install)) return fail("cannot start the engine");
    return true;
}

void ProgramRun::Finish() {
    if (!m_started) return;
    m_started = false;
    // Whatever the shut-down waits for sees time pass as it would in a real run.
    m_clock.SetFree();
    EndedInTime("the program's shut-down", [] {
        if (IsEngineStarted())
            TerminateEngine();
        else
            AbandonStartup();
    });
    FILM::RemoveEngineParts();
    m_install.Term();
    Registory::Instance().Term();
    DestroyScriptWindow();
    wnd::ResetWindowSystem();
    ResetEngineSettings();
    m_sinkScope.reset();
    m_clockScope.reset();
    std::error_code ec;
    if (!m_oldDirectory.empty()) fs::current_path(m_oldDirectory, ec);
}

bool ProgramRun::Step(uint64_t micros) {
    if (!m_started || m_ended || m_stalled) return false;
    m_clock.Advance(micros);
    wnd::Msg msg;
    if (!PumpMessages(false, &msg) || !TickEngine()) {
        m_ended = true;
        return false;
    }
    if (!WaitForEngine() || !WaitForDecoding() || !WaitForSoundPlayers()) {
        m_stalled = true;
        return false;
    }
    MixUpToNow();
    return true;
}

bool ProgramRun::Pump() {
    if (!m_started || m_ended) return false;
    wnd::Msg msg;
    if (!PumpMessages(false, &msg)) m_ended = true;
    return !m_ended;
}

namespace {
// Waits until done() holds, serving the sends of the program's threads to the
// window as the main loop does while it waits for messages; false, with a test
// failure naming what did not come and how things stood (why()), when it still
// does not hold after kStallWait.
bool WaitForThreads(const std::function<bool()>& done, const std::function<std::string()>& why) {
    const auto deadline = SteadyClock::now() + kStallWait;
    for (;;) {
        wnd::ServiceSentMessages();
        if (done()) return true;
        if (SteadyClock::now() > deadline) {
            ADD_FAILURE() << "stalled: " << why() << ", after "
                          << std::chrono::duration_cast<std::chrono::seconds>(kStallWait).count()
                          << " s of real time";
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}
}  // namespace

bool ProgramRun::WaitForEngine() {
    FILM::FILMEngine& e = Engine();
    Thread& thread = e;
    if (!thread.IsStarted()) return true;
    const MessageQueue& queue = *thread.Queue();
    const uint64_t passes = e.GetPassCount();
    const char* awaited = "";
    auto done = [&] {
        if (!thread.IsRunning()) return true;
        const int state = e.GetState();
        // Looked at before the wait: a message is taken only after the wait
        // it ended is over.
        const bool quiet = queue.Size() == 0;
        const uint64_t due = e.GetWaitDue();
        if (state == FILM::kStateIdle) {
            // Idle, it waits for the mode driver to end it, and once asked it
            // ends.
            awaited = "its idle wait, or its end";
            return quiet && due == kNoDueMicros;
        }
        if (state == FILM::kStateEndFade || (state == FILM::kStateRunning && e.GetPauseCount() == 0)) {
            // The states that follow the clock (the running game, its start up
            // to the first tick, the end fade) have done the work of every
            // time so far, messages included, once they wait for a time still
            // to come.
            awaited = "a wait for a time still to come";
            return quiet && due != 0 && due != kNoDueMicros && due > m_clock.NowMicros();
        }
        // A paused game, the menus, popups, script changes and the screen
        // switch run pass after pass on real time: the second pass from now is
        // a whole one that began after the input of this step. The frame on
        // screen then is one of the last pass done or of the one under way (a
        // pass that moves a screen on to its next step may draw nothing: the
        // one after it draws), unless passes go on without drawing (the screen
        // switch waits for the main thread to change the display).
        awaited = "a second pass";
        const uint64_t done = e.GetPassCount();
        const uint64_t drawnIn = m_framePass.load() + 1;
        return done >= passes + 2 && (drawnIn >= done || drawnIn + 2 <= done);
    };
    return WaitForThreads(done, [&] {
        return "the engine thread did not reach " + std::string(awaited) + " in the step to " +
               std::to_string(m_clock.NowMicros()) + " us; state " + std::to_string(e.GetState()) + " step " +
               std::to_string(e.GetSubstate()) + ", pause count " + std::to_string(e.GetPauseCount()) +
               ", waiting until " + std::to_string(e.GetWaitDue()) + ", " + std::to_string(queue.Size()) +
               " messages queued, " + std::to_string(e.GetPassCount() - passes) + " passes";
    });
}

bool ProgramRun::WaitForDecoding() {
    return WaitForThreads([] { return FILMOBJ::ImageChar::LoadsUnderWay() == 0 && wmvLoader::AllFilled(); },
                          [] {
                              return std::to_string(FILMOBJ::ImageChar::LoadsUnderWay()) +
                                     " pictures still decoding, movies " +
                                     (wmvLoader::AllFilled() ? "filled" : "not filled");
                          });
}

bool ProgramRun::WaitForSoundPlayers() {
    return WaitForThreads([] { return DX8WaveBase::PendingCommands() == 0; }, [] {
        return std::to_string(DX8WaveBase::PendingCommands()) + " commands still waiting for the sound players";
    });
}

void ProgramRun::MixUpToNow() {
    m_sink.Pump();
    const WaveFormat format = m_sink.CurrentFormat();
    m_mix.Append(m_sink.TakeCapture16(), format.channels, int(format.samplesPerSec));
}

bool ProgramRun::RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
    const uint64_t until = NowMs() + limitMs;
    while (!done()) {
        if (NowMs() >= until || !Step()) return done();
    }
    return true;
}

bool ProgramRun::Await(const std::function<bool()>& done, uint32_t limitMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        wnd::ServiceSentMessages();
        if (done()) return true;
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

bool ProgramRun::RunFor(uint32_t ms) {
    const uint64_t until = NowMs() + ms;
    while (NowMs() < until)
        if (!Step()) return false;
    return true;
}

namespace {
void PlayAtPointer(const wnd::InputEvent& e) {
    int32_t x = 0, y = 0;
    wnd::DeviceInput::LastPointer(&x, &y);
    wnd::InputScript::Play(e, x, y);
}
}  // namespace

void ProgramRun::Key(uint32_t vk, bool ctrl, bool alt) {
    wnd::InputEvent e;
    e.kind = wnd::InputEvent::Kind::Key;
    e.vk = vk;
    e.ctrl = ctrl;
    e.alt = alt;
    PlayAtPointer(e);
}

void ProgramRun::MoveTo(int x, int y) { wnd::DeviceInput::MouseMove(x, y); }

void ProgramRun::Click() {
    wnd::InputEvent e;
    e.kind = wnd::InputEvent::Kind::Click;
    PlayAtPointer(e);
}

// ---- Observers ----

FILM::FILMEngine& ProgramRun::Engine() { return FILM::FILMEngine::Instance(); }
int ProgramRun::Mode() { return FILM::ExecModule::Instance().GetMode(); }
IMenuBase* ProgramRun::Menu() { return FILM::ScreenServices::Instance().GetMenu(); }
IMenuBase* ProgramRun::Popup() { return FILM::ScreenServices::Instance().GetPopup(); }

bool ProgramRun::GameMenuOpen() {
    FILM::FILMEngine& e = Engine();
    return Menu() && e.GetState() == FILM::kStateMenu && e.GetSubstate() == 4;
}

bool ProgramRun::GamePopupOpen() {
    FILM::FILMEngine& e = Engine();
    const int state = e.GetState();
    const bool popupState = state == FILM::kStateReturnDialog || (state == FILM::kStateMenu && e.GetSubstate() == 11);
    return Popup() && popupState && e.GetPopupStep() == 4;
}

}  // namespace integration
