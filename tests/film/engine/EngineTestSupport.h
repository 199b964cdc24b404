#pragma once
// Fixtures of the engine tests: a game folder of loose files with the engine's
// settings files and scripts, the graphic base on the software display, the
// deferred-release thread, a hand-driven clock, a stand-in script layer that
// reads real script files, and stand-in in-game menu states.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameEngine/film/engine/FILMEngine.h"
#include "platform/core/Clock.h"
#include "tests/media/graphics/GraphicBaseFixture.h"

namespace enginetest {

// A script layer over a real script file: "[Next]" or "[Exit]" ends it at
// start + their timecode, "[SkipFRAME]" records the change target (the end
// when absent), "[SetSELECT]" arms a choice ("start, end, option, option").
// When the scheduler reaches the end of a "[Next]" script it asks the route
// library for the next script, as the real layer does.
class StandInLayer final : public InterfaceBase<FILM::IScriptLayer> {
public:
    StandInLayer(FILM::FILMEngine& engine, uint32_t startFrame);

    void Load(std::u16string_view name, float version) override;
    int PollLoad() override;
    std::u16string GetScriptName() override { return m_name; }
    float GetVersion() override { return m_version; }
    const FILM::FlagsHash* GetLoadFlags() override { return m_flags.Get(); }

    int Update(uint32_t t) override;
    int UpdateRealtime(uint32_t) override { return 1; }
    void SetSpeed(float factor) override { speed = factor; }
    void PausePlayback(uint32_t) override { ++pauses; }
    void ResumePlayback(uint32_t) override { ++resumes; }
    void SeekPlayback(uint32_t t, int flag) override {
        std::lock_guard<std::mutex> lock(m_seekLock);
        m_seeks.push_back({t, uint32_t(flag)});
    }
    std::vector<std::vector<uint32_t>> Seeks() {
        std::lock_guard<std::mutex> lock(m_seekLock);
        return m_seeks;
    }
    void Reset(uint32_t t) override;
    bool RouteUnchanged() override { return true; }

    std::u16string GetNextScriptName() override { return m_next; }
    uint32_t GetEndTime() override { return m_end; }
    uint32_t GetChangeTarget() override { return m_changeTarget; }
    uint32_t GetStartFrame() override { return m_start; }
    void SetBaseSize(int, int) override {}
    void SetPlacement(float x, float y, float scale) override { placement = {x, y, scale}; }

    void SetVoiceVolume(float) override {}
    void SetCommentaryVolume(float) override {}
    void SetSeVolume(float) override {}
    void SetMute(int) override {}
    void ReleaseSounds() override {}
    void ReleaseVoices() override {}
    void StopAllSoundChannels() override {}

    int GetSelectCount() override { return int(m_options.size()); }
    uint32_t GetSelectStart() override { return m_selectStart; }
    uint32_t GetSelectEnd() override { return m_selectEnd; }
    std::u16string GetSelectText(int option) override { return m_options.at(size_t(option)); }
    int GetSelectResult() override { return m_pick; }
    bool HasSelectResult() override { return m_hasPick; }
    void SetSelectResult(int pick) override { m_pick = pick, m_hasPick = true; }
    int ChooseReadSelect(int pick) override { return pick; }

    int GetPendingLineCount() override { return 0; }
    void SetPendingLineCount(int) override {}
    FILM::PendingLine GetPendingLine(int) override { return {}; }

    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }

    // Written on the engine thread, read by the tests.
    std::atomic<float> speed{0};
    std::atomic<int> pauses{0}, resumes{0}, loads{0};
    std::atomic<uint32_t> highestUpdate{0};
    std::vector<float> placement;

protected:
    ~StandInLayer() override;

private:
    void Join();

    FILM::FILMEngine& m_engine;
    std::thread m_loader;
    std::atomic<bool> m_loadDone{false};
    bool m_loadOk = false;
    std::u16string m_name;
    float m_version = 0;
    IFaceHolder<FILM::FlagsHash> m_flags;
    uint32_t m_start;
    uint32_t m_end = 0;
    uint32_t m_changeTarget = 0;
    bool m_hasNext = false;
    bool m_asked = false;
    std::u16string m_next;
    uint32_t m_selectStart = 0, m_selectEnd = 0;
    std::vector<std::u16string> m_options;
    std::mutex m_seekLock;
    std::vector<std::vector<uint32_t>> m_seeks;
    bool m_armed = false;
    int m_pick = -1;
    bool m_hasPick = false;
};

// A message window and engine sounds that record what the engine asked of them.
class RecordingWindow final : public InterfaceBaseNoRef<FILM::IMessageWindow> {
public:
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }
    void SetSelectTexts(std::u16string_view, std::u16string_view) override {}
    void SetClock(uint32_t) override {}
    void SetVisible(int) override {}
    void UpdateLayout() override { ++layouts; }
    void BeginPage() override {}
    void RenderLine(std::u16string_view, std::u16string_view, int) override {}
    void ClearSelectPage() override {}
    void SetSelectMapsOne(std::u16string_view) override { options = 1; }
    void SetSelectMapsTwo(std::u16string_view, std::u16string_view) override { options = 2; }
    void ShowSelect() override { ++shown; }
    int PollSelect() override { return pick.load(); }
    void FadeOutSelect() override { ++fadedOut; }
    void FlashChosen(int option) override { flashed = option; }

    std::atomic<int> pick{-2};
    int options = 0, shown = 0, fadedOut = 0, flashed = -9, layouts = 0;
};

class RecordingSounds final : public FILM::IEngineSounds {
public:
    void PlaySystemSe(int kind) override { systemSe.push_back(kind); }
    void PlaySe(const char16_t*) override {}
    void SetBgmVolume(float) override {}
    void SetMute(int) override {}
    void PauseMusic(uint32_t) override {}
    void ResumeMusic() override {}
    void SetBgmSpeed(float) override {}
    void FadeBgmStep(uint32_t) override {}
    void CheckBgmEnd(uint32_t, int) override {}
    void ClearBgmName() override {}
    void StopBgm(uint32_t, bool) override {}
    void SomPause() override {}
    void SomResume() override {}
    void SomStop() override {}
    void SomCheckEnd(uint32_t) override {}
    void ReleaseFinishedSe() override {}
    void ResetForRun() override {}
    void StopAllMusic() override {}

    std::vector<int> systemSe;
};

// In-game menu states that stay open until the test closes them.
class HeldStates final : public FILM::IInGameStates {
public:
    explicit HeldStates(FILM::FILMEngine& e) : m_e(e) {}
    bool MenuTick() override { return Pass(); }
    bool PopupTick() override { return Pass(); }
    bool ScreenSwitchTick() override { return Pass(); }
    int OpenCommentDialog(const char16_t*) override { return 1; }
    void CloseOpenMenus() override {}

    std::atomic<bool> close{false};
    std::atomic<int> passes{0};

private:
    bool Pass();
    FILM::FILMEngine& m_e;
};

// The game folder, the settings, the graphic base and the engine between them.
class EngineTest : public testing::Test {
protected:
    // One tick of the clock at speed 1, a hair long so steps never fall short.
    static constexpr uint64_t kTickMicros = 41667;
    // How long a wait for the engine thread lasts at most (real time).
    static constexpr std::chrono::seconds kWaitLimit{60};

    void SetUp() override;
    void TearDown() override;

    // Writes a loose file of the game folder (8-bit text).
    void WriteFile(const std::string& name, const std::string& text) const;
    // A script of the script folder.
    void WriteScript(const std::u16string& name, const std::string& text) const;
    // Takes the engine's first reference (Init) with the settings files written.
    void InitEngine();

    // Starts the engine thread and runs it to its first tick; false when the
    // game did not start.
    bool StartGame(int startRequest = -1);
    // Advances the clock one tick of the running speed and waits until the
    // engine has done it; false when it did not within kWaitLimit.
    bool Step();
    bool StepTicks(int n);
    // Advances the millisecond clock (fades) without waiting.
    void AdvanceMs(uint64_t ms) { clock.AdvanceMs(ms); }
    // Waits until the condition holds (polling), up to kWaitLimit.
    bool WaitFor(const std::function<bool()>& condition);
    // Posts the stop message and joins the engine thread.
    void StopEngine();

    // The route library's path after the given route position.
    std::u16string NextPathFrom(int route, int scene);

    FILM::FILMEngine& engine = FILM::FILMEngine::Instance();
    ManualClock clock{1000000};
    std::unique_ptr<ScopedClockSource> clockScope;
    MapConfig config;
    MemoryPresentTarget target;
    std::string root;
    std::string engineIni;
    // Every layer made, held until the test ends.
    std::vector<IFaceHolder<StandInLayer>> layers;
    std::mutex layersLock;
    HeldStates* states = nullptr;
    bool initialized = false;
};

}  // namespace enginetest
