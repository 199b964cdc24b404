/*
 * Fakes of the two engine interfaces that the mode driver and the in-game states call, plus a
 * clock source that tests move by hand. The fakes record each call in public fields that a test
 * can set beforehand and read afterwards. Nothing in them acts on its own: a state, flag or
 * running thread changes only when the code under test calls in or a test writes the field.
 */
#pragma once
// Stand-ins for the engine object as the mode driver and the in-game states see
// it, and a clock that moves a little at every reading (the driver's quit fade
// runs as a tight loop).

#include <map>
#include <string>
#include <vector>

#include "GameEngine/film/modes/IModeEngine.h"
#include "platform/core/Clock.h"

namespace modetest {

// Each NowMicros reading first adds the step, so with a step set, a loop that keeps reading the
// clock sees time pass; AdvanceMs adds whole milliseconds as microseconds, so AdvanceMs(25) adds
// 25000.
class SteppingClock final : public ClockSource {
public:
    uint64_t NowMicros() override { return m_now += m_step; }
    void AdvanceMs(uint64_t ms) { m_now += ms * 1000; }
    // Microseconds added at every reading (0: only AdvanceMs moves it).
    void SetStepMicros(uint64_t step) { m_step = step; }

private:
    // Starts at 10,000,000 µs, ten seconds. Both fields are atomic, so another thread may read or
    // move the clock while a test does.
    std::atomic<uint64_t> m_now{10'000'000};
    std::atomic<uint64_t> m_step{0};
};

class FakeModeEngine final : public FILM::IModeEngine {
public:
    void CreateEngine() override { ++created; }
    void ReleaseEngine() override { --created; }
    IEngine* Engine() override { return nullptr; }
    // Always succeeds and marks the thread as running. Only a test clears running: PostStop just
    // counts, and WaitStopped reports false while running stays set.
    bool StartThread(int request) override {
        startedWith.push_back(request);
        running = true;
        return true;
    }
    bool IsRunning() override { return running; }
    bool PostStop() override { return ++stops, true; }
    bool WaitStopped() override { return !running; }
    void PostKeyMessage(uint32_t message) override { posted.push_back(message); }
    int GetStartRequest() override { return startRequest; }
    int GetReplayMode() override { return replayMode; }
    int GetScriptListMode() override { return listMode; }
    void SetScriptName(const std::u16string& name) override { scriptNames.push_back(name); }
    // The map's operator[] adds a 0 entry for a name never set, so unknown flags read as 0. Bools
    // and ints share this one map, and SetSystemBool stores only 0 or 1.
    int GetSystemBool(const char16_t* name) override { return flags[name]; }
    void SetSystemBool(const char16_t* name, int value) override { flags[name] = value ? 1 : 0; }
    int GetSystemInt(const char16_t* name) override { return flags[name]; }
    void SetMenuMusicName(std::u16string_view name) override { menuMusic = name; }
    void SetEndingBackgroundFlag(int on) override { endingBackground = on; }

    int created = 0;
    bool running = false;
    int stops = 0;
    int startRequest = -1;
    int replayMode = 0;
    int listMode = 0;
    // -1 until SetEndingBackgroundFlag is called, so a test can tell an untouched flag from an
    // explicit 0.
    int endingBackground = -1;
    std::u16string menuMusic;
    std::vector<int> startedWith;
    std::vector<uint32_t> posted;
    std::vector<std::u16string> scriptNames;
    std::map<std::u16string, int> flags;
};

class FakeGameControl final : public FILM::IGameControl {
public:
    IEngine* Engine() override { return nullptr; }
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    int GetSubstate() override { return substate; }
    void SetSubstate(int s) override { substate = s; }
    int GetMenuRequest() override { return request; }
    void SetMenuRequest(int r) override { request = r; }
    int GetPopupKind() override { return popupKind; }
    void SetPopupKind(int kind) override { popupKind = kind; }
    int GetPopupStep() override { return popupStep; }
    void SetPopupStep(int step) override { popupStep = step; }
    int GetPopupFromMenu() override { return popupFromMenu; }
    void SetPopupFromMenu(int on) override { popupFromMenu = on; }
    bool IsEndOfGamePending() override { return endPending; }
    int GetScriptListMode() override { return 0; }
    // Unlike FakeModeEngine, the value is kept as given, not reduced to 0 or 1.
    void SetSystemBool(const char16_t* name, int value) override { flags[name] = value; }
    std::u16string GetMenuMusicName() override { return u""; }
    void Pause() override { ++pauses; }
    void Resume() override { ++resumes; }
    bool IsUserPaused() override { return userPaused; }
    void ShowHud() override { hud = true; }
    void HideHud() override { hud = false; }
    void RegisterMainSlot() override { slotRegistered = true; }
    void UnregisterMainSlot() override { slotRegistered = false; }
    void SetChapterTitleShown(int shown) override { chapterTitle = shown; }
    // Adds up the milliseconds instead of sleeping, so tests run at once and can check the total.
    void Sleep(uint32_t ms) override { slept += ms; }

    int state = 1;
    int substate = 0;
    int request = 0;
    int popupKind = 0;
    int popupStep = 0;
    int popupFromMenu = 0;
    bool endPending = false;
    bool userPaused = false;
    int pauses = 0;
    int resumes = 0;
    // hud and slotRegistered start true, as for a game whose HUD shows and whose main slot is
    // registered before a menu opens.
    bool hud = true;
    bool slotRegistered = true;
    int chapterTitle = 0;
    uint32_t slept = 0;
    std::map<std::u16string, int> flags;
};

}  // namespace modetest
