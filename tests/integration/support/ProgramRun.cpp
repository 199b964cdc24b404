#include "tests/integration/support/ProgramRun.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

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

// Real time a step waits at most for the engine thread (once its clock runs,
// for its tick), for the pictures and movies being decoded and for the sound
// players; a wait that runs out only lets the clock move on.
constexpr auto kEngineWait = std::chrono::milliseconds(300);
constexpr auto kTickWait = std::chrono::seconds(5);
constexpr auto kIdleEngineWait = std::chrono::milliseconds(20);
constexpr auto kPlayersWait = std::chrono::seconds(2);
constexpr auto kDecodingWait = std::chrono::seconds(10);
constexpr uint32_t kLockstepWaitMs = 2000;
constexpr auto kPoll = std::chrono::microseconds(200);

uint64_t SteadyMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
                        .count());
}

// The headless window system, its frames kept in the run's frame store.
class RunBackend final : public wnd::HeadlessBackend {
public:
    explicit RunBackend(FrameStore* frames) : m_frames(frames) {}
    std::unique_ptr<IPresentTarget> CreatePresentTarget(wnd::Handle) override {
        return std::make_unique<Target>(m_frames);
    }

private:
    class Target final : public IPresentTarget {
    public:
        explicit Target(FrameStore* frames) : m_frames(frames) {}
        bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) override {
            m_frames->Keep(pixels, width, height, pitch);
            return true;
        }
        bool RepeatFrame() override { return m_frames->Repeat(); }

    private:
        FrameStore* m_frames;
    };
    FrameStore* m_frames;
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
    m_clock.Hold();
    // The menu library stays loaded from one run to the next in this process:
    // a quit answered yes in the last run must not end this one as it starts.
    ResetFlag();
    m_clockScope = std::make_unique<ScopedClockSource>(&m_clock);
    m_sink.SetLockstep(true, kLockstepWaitMs);
    m_sink.SetCapture(true);
    m_sinkScope = std::make_unique<ScopedAudioBackend>(&m_sink);
    wnd::ResetWindowSystem();
    wnd::SetBackend(std::make_unique<RunBackend>(&m_frames));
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
    if (IsEngineStarted())
        TerminateEngine();
    else
        AbandonStartup();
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

ProgramRun::Progress ProgramRun::Snapshot() {
    FILM::FILMEngine& e = Engine();
    const uint64_t ticks = e.GetTicksDone();
    if (!static_cast<Thread&>(e).IsStarted()) m_ticksBeforeThread = ticks;
    return Progress{ticks, m_frames.Count(), e.GetState(), ticks > m_ticksBeforeThread};
}

bool ProgramRun::Step(uint64_t micros) {
    if (!m_started || m_ended) return false;
    const Progress before = Snapshot();
    m_clock.Advance(micros);
    wnd::Msg msg;
    if (!PumpMessages(false, &msg) || !TickEngine()) {
        m_ended = true;
        return false;
    }
    WaitForEngine(before);
    WaitForDecoding();
    WaitForSoundPlayers();
    MixUpToNow();
    return true;
}

void ProgramRun::WaitForEngine(const Progress& before) {
    FILM::FILMEngine& e = Engine();
    Thread& thread = e;
    if (!thread.IsStarted()) return;
    // A run whose clock already ticks does its tick soon, however loaded the
    // machine; before that (the script loading, the start's own wait for the
    // clock) a short wait lets the clock move on.
    const auto deadline = SteadyClock::now() + (before.ticking ? kTickWait : kEngineWait);
    const auto idleDeadline = SteadyClock::now() + kIdleEngineWait;
    for (;;) {
        const int state = e.GetState();
        // Idle: the thread ends once the mode driver asks it to (a pass of an
        // idle engine sleeps 50 ms, its last steps take real time too); the
        // clock moves slowly meanwhile.
        if (state == FILM::kStateIdle) {
            if (!thread.IsRunning() || SteadyClock::now() > idleDeadline) return;
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        // Moved on to another state: nothing more to wait for.
        if (state != before.state) return;
        // A running game does one tick of work per tick of its clock; the other
        // states (and a paused game) draw frame after frame: two new frames
        // mean a whole pass ran at the new time.
        const bool ticking = state == FILM::kStateRunning && e.GetPauseCount() == 0;
        if (ticking ? e.GetTicksDone() > before.ticks : m_frames.Count() >= before.frames + 2) return;
        if (SteadyClock::now() > deadline) return;
        std::this_thread::sleep_for(kPoll);
    }
}

void ProgramRun::WaitForDecoding() {
    const auto deadline = SteadyClock::now() + kDecodingWait;
    while ((FILMOBJ::ImageChar::LoadsUnderWay() != 0 || !wmvLoader::AllFilled()) && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
}

void ProgramRun::WaitForSoundPlayers() {
    const auto deadline = SteadyClock::now() + kPlayersWait;
    while (DX8WaveBase::PendingCommands() != 0 && SteadyClock::now() < deadline) std::this_thread::sleep_for(kPoll);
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
    while (!done()) {
        if (SteadyClock::now() > deadline) return done();
        std::this_thread::sleep_for(kPoll);
    }
    return true;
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
