/*
 * Supplies the engine fixture and its test doubles. StandInLayer loads a script on a thread of its
 * own, keeps only the commands that time a script (its end, skip point and choice), and asks the
 * route library for the next script once its clock reaches the end. HeldStates lets a test close
 * whatever in-game state the engine holds. SetUp points files, settings and a software graphics
 * system at a fresh temporary root, and it installs a layer factory that records every layer it
 * makes under layersLock. Time moves only when the test moves the hand-driven clock: Step advances
 * it by one tick at the current speed, then waits, bounded by real time, for the engine to report
 * the tick.
 */
#include "EngineTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/film/script/ScriptLoader.h"
#include "GameEngine/film/script/Timecode.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/StreamEngine.h"
#include "GameEngine/frame/system/Paths.h"
#include "GameEngine/media/graphics/TextureCaps.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Text.h"
#include "platform/gfx/SoftwareGfx.h"

namespace fs = std::filesystem;

namespace enginetest {

// ---- Stand-in layer ----

StandInLayer::StandInLayer(FILM::FILMEngine& engine, uint32_t startFrame) : m_engine(engine), m_start(startFrame) {}

// Joining here keeps the loader thread, which uses this object, from outliving the layer.
StandInLayer::~StandInLayer() { Join(); }

void StandInLayer::Join() {
    if (m_loader.joinable()) m_loader.join();
}

void StandInLayer::Load(std::u16string_view name, float version) {
    // A reload first waits for any earlier loader, so two threads never write the same fields.
    Join();
    ++loads;
    m_name = name;
    m_version = version;
    m_flags.Attach(m_engine.GetGameFlags()->Clone());
    // Cleared before the thread starts, so PollLoad reports 0 until this load has finished.
    m_loadDone = false;
    // Read on the calling thread and captured by value, so the loader never calls into the engine.
    std::u16string folder = m_engine.GetScriptFolder();
    m_loader = std::thread([this, folder] {
        std::vector<FILM::ScriptCommand> commands;
        FILM::ScriptParser parser(commands);
        m_loadOk = FILM::LoadScript(folder, m_name, FILM::ScriptFormat{}, parser) == FILM::ScriptLoadError::None;
        // End times are the start frame plus the timecode's frames. The tests expect "00:02:00"
        // played from frame 1 to end at 49, which makes it 48 frames.
        m_end = m_changeTarget = 0;
        bool skip = false;
        for (const FILM::ScriptCommand& c : commands) {
            const std::u16string arg = c.args.empty() ? u"" : c.args[0];
            // Both set the end, but only "[Next]" makes Update ask for a next script, so an
            // "[Exit]" script is never followed by a preload.
            if (c.name == u"[Next]" || c.name == u"[Exit]") {
                m_end = m_start + FILM::TimecodeToFrames(arg);
                m_hasNext = c.name == u"[Next]";
            } else if (c.name == u"[SkipFRAME]") {
                m_changeTarget = m_start + FILM::TimecodeToFrames(arg);
                skip = true;
            } else if (c.name == u"[SetSELECT]" && c.args.size() >= 3) {
                m_selectStart = m_start + FILM::TimecodeToFrames(c.args[0]);
                m_selectEnd = m_start + FILM::TimecodeToFrames(c.args[1]);
                m_options.assign(c.args.begin() + 2, c.args.end());
            }
        }
        // With no skip point the change target is the end, so a skip jumps to the script's end.
        if (!skip) m_changeTarget = m_end;
        m_loadDone = true;
    });
}

int StandInLayer::PollLoad() {
    if (!m_loadDone.load()) return 0;
    // The thread is joined before m_loadOk is read. The result is 1 for a good load and -1 for a
    // failed one.
    Join();
    return m_loadOk ? 1 : -1;
}

int StandInLayer::Update(uint32_t t) {
    if (t > highestUpdate) highestUpdate = t;
    if (!m_options.empty() && !m_armed && t >= m_selectStart) {
        m_armed = true;  // what "[SetSELECT]" does
        m_engine.SetSelectPending(true);
        m_engine.SetSelectShowing(1);
    }
    // m_asked limits the question to once per run from the start or the last Reset. During back
    // select or super skip the route library is not asked at all.
    if (m_hasNext && !m_asked && t >= m_end) {
        m_asked = true;
        if (!m_engine.IsBackSelect() && !m_engine.IsSuperSkip()) {
            char16_t buffer[260] = {};
            if (GetNextScriptFile(&m_engine, buffer, 260)) m_next = buffer;
        }
    }
    return 1;
}

// Re-arms the choice and the route question, so a layer restarted at t plays them again.
void StandInLayer::Reset(uint32_t t) {
    m_start = t;
    m_asked = false;
    m_armed = false;
    m_pick = -1;
    m_hasPick = false;
}

bool HeldStates::Pass() {
    ++passes;
    // exchange consumes the request, so one setting of close ends exactly one state.
    if (close.exchange(false)) {
        m_e.Resume();
        m_e.SetState(FILM::kStateRunning);
    }
    return true;
}

// ---- The fixture ----

void EngineTest::SetUp() {
    // Installed first, so everything set up below reads the hand-driven clock.
    clockScope = std::make_unique<ScopedClockSource>(&clock);
    std::string pattern = (fs::temp_directory_path() / "ml_engine_XXXXXX").string();
    // mkdtemp fills in the pattern in place. On failure root stays empty, the test fails, and
    // TearDown removes nothing.
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root + "/Packs");
    SetModuleDirectory(Utf8ToWide(root));
    SetStartDirectory(Utf8ToWide(root));
    ConfigureFileSystem({u".GPK", Utf8ToWide(root + "/Packs/"), Utf8ToWide(root + "/CD/"), false});
    ASSERT_TRUE(GetStreamEngine().StartEngine());
    SetGameFileOpener(&OpenGameFile);
    SetEngineSettingsText(u"[FILMEngine]=\"Ini/FILMEngine.ini\"\r\n[StartScript]=\"Ini/StartScript.ini\"\r\n");

    // Terminate and then AddRef start each test on a fresh graphics instance, matched by the
    // Release in TearDown.
    DX9GraphicBase::Terminate();
    DX9GraphicBase::Instance().AddRef();
    GetTextureCaps() = TextureCaps{};
    GraphicBaseHost host;
    std::u16string ini = GraphicsIni();
    host.readSettingsText = [ini](std::u16string* text) { return *text = ini, true; };
    host.createSystem = [] { return CreateSoftwareGfxSystem(GfxDisplayConfig::ForDesktop(1920, 1080)); };
    host.config = &config;
    host.presentTarget = &target;
    // Sleeps are no-ops, so only the hand-driven clock decides when work happens.
    host.sleep = [](uint32_t) {};
    DX9GraphicBase::SetHost(host);
    char16_t error[64] = {};
    ASSERT_EQ(DX9GraphicBase::Initialize(error, 64), 1);
    FILM::objDelete::Instance().Start();

    engineIni =
        "[ScriptFolder]=\"Script/\"\r\n[FlagFileName]=\"/Save/Flag.dat\"\r\n[SaveFolder]=\"/Save\"\r\n"
        "[SaveFileName]=\"/Save/Slot%02d.dat\"\r\n[SaveConfig]=\"SAVE%02d\"\r\n";
    states = new HeldStates(engine);
    engine.SetConfig(&config);
    engine.SetSleeper([](uint32_t) {});
    engine.SetInGameStates(nullptr);
    // Each layer is also kept in layers, so a test can count its loads after the engine has let it
    // go.
    engine.SetLayerFactory([this](uint32_t startFrame, float) -> FILM::IScriptLayer* {
        auto* layer = new StandInLayer(engine, startFrame);
        layer->AddRef();
        std::lock_guard<std::mutex> lock(layersLock);
        layers.emplace_back(layer);
        return layer;
    });
}

void EngineTest::TearDown() {
    // The engine thread is stopped before anything it uses (states, sinks, layers, graphics) is
    // cleared or freed.
    StopEngine();
    if (initialized) engine.Release();
    initialized = false;
    engine.SetInGameStates(nullptr);
    engine.SetMessageWindow(nullptr);
    engine.SetEngineSounds(nullptr);
    engine.SetLayerFactory({});
    engine.SetSleeper(nullptr);
    engine.SetScriptListMode(0);
    engine.SetReplayMode(0);
    delete states;
    states = nullptr;
    FILM::objDelete::Instance().Stop();
    {
        std::lock_guard<std::mutex> lock(layersLock);
        layers.clear();
    }
    DX9GraphicBase::Instance().Release();
    GetStreamEngine().Stop();
    ResetEngineSettings();
    clockScope.reset();
    std::error_code ec;
    // The error_code overload lets a failed cleanup pass without throwing out of TearDown.
    if (!root.empty()) fs::remove_all(root, ec);
}

void EngineTest::WriteFile(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(root) / name;
    fs::create_directories(p.parent_path());
    // Binary mode keeps the "\r\n" endings exactly as the test wrote them.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

void EngineTest::WriteScript(const std::u16string& name, const std::string& text) const {
    // Scripts live under Script/, the same folder that engineIni names in "[ScriptFolder]".
    WriteFile("Script/" + WideToUtf8(name) + ".tcs", text);
}

void EngineTest::InitEngine() {
    WriteFile("Ini/FILMEngine.ini", engineIni);
    engine.AddRef();
    initialized = true;
}

bool EngineTest::WaitFor(const std::function<bool()>& condition) {
    // Bounded by real time, not by a count of sleeps: on a loaded machine a
    // sleep of 1 ms can take much longer, and a sanitized engine thread is slow.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        SleepMs(1);
    }
    return true;
}

bool EngineTest::StartGame(int startRequest) {
    const uint64_t before = engine.GetTicksDone();
    if (!engine.Start(startRequest)) return false;
    // The engine loads the first script, starts its clock and waits for it to
    // move. The clock is moved once, then: a move made before the engine's
    // clock runs is not counted, and a second move would leave the clock a
    // tick ahead of the work done, so that every later step lands a tick late.
    if (!WaitFor([&] { return engine.IsAwaitingFirstTick() || engine.GetState() == FILM::kStateIdle; }) ||
        !engine.IsAwaitingFirstTick())
        return false;
    clock.AdvanceMicros(kTickMicros);
    return WaitFor([&] { return engine.GetTicksDone() > before; });
}

bool EngineTest::Step() {
    const uint64_t before = engine.GetTicksDone();
    const float speed = engine.GetSpeed();
    // The step is divided by the speed, and 1 µs is added so that rounding never leaves the clock
    // short of the tick. At speed 2, for example, one tick takes half of kTickMicros plus 1.
    clock.AdvanceMicros(static_cast<uint64_t>(kTickMicros / speed) + 1);
    return WaitFor([&] { return engine.GetTicksDone() > before; });
}

bool EngineTest::StepTicks(int n) {
    for (int i = 0; i < n; ++i)
        if (!Step()) return false;
    return true;
}

void EngineTest::StopEngine() {
    // A run that failed to start has ended by itself and only needs the join.
    engine.PostStop();
    engine.WaitStopped();
}

// Leaves ROUTE and SCENE set. Callers such as LearnRoute clear the game flags afterwards. The
// result is empty when the route library names no script.
std::u16string EngineTest::NextPathFrom(int route, int scene) {
    engine.SetGameInt(u"ROUTE", route);
    engine.SetGameInt(u"SCENE", scene);
    char16_t buffer[260] = {};
    if (!GetNextScriptFile(&engine, buffer, 260)) return u"";
    return buffer;
}

}  // namespace enginetest
