#pragma once
// FILMEngine: the one object that plays the game. It owns the two flag stores,
// the back log and save slots, the two script slots, the clock and the fade
// sprite, and it is reached in four ways at once: as the receiver of the
// engine's keys (main thread), as the engine thread, as the engine interface
// that both libraries and the script layers call, and as the render module at
// key 10000 that draws the fade over everything.
//
// The process has one (Instance); it is never deleted. Its first reference
// runs Init, its last Exit. The engine thread is started with Start and ended
// with PostStop and WaitStopped by the mode driver.
//
// Parts built elsewhere come in through seams: the script layer (a factory),
// the message window, the in-game menus and popups, the engine sounds and the
// chapter title (EngineParts.h).

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/IBackLogHost.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/engine/EngineClock.h"
#include "GameEngine/film/engine/EngineParts.h"
#include "GameEngine/film/engine/EngineSettingsFile.h"
#include "GameEngine/film/engine/IMessageWindow.h"
#include "GameEngine/film/engine/IScriptLayer.h"
#include "GameEngine/film/engine/ScriptSlot.h"
#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/savedata/ISaveDataHost.h"
#include "GameEngine/film/savedata/SaveData.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "common/DXGraphicModule.h"
#include "common/IEngine.h"
#include "common/IFaceHolder.h"
#include "common/InterfaceBase.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

struct IMenuBar;
struct IConfig;

namespace FILM {

// Engine states as GetState reports them.
enum EngineState : int {
    kStateIdle = 0,
    kStateRunning = 1,
    kStateEndFade = 2,
    kStateMenu = 3,
    kStateScriptChange = 4,
    kStateReturnDialog = 5,
    kStateScreenSwitch = 6,
};

// Draw keys the engine uses.
constexpr int kDrawKeyLayer = 0;
constexpr int kDrawKeyMenuBar = 8000;
constexpr int kDrawKeyMessageWindow = 8500;
constexpr int kDrawKeyFade = 10000;

// Longest script name, with its terminator.
constexpr int kScriptNameChars = 260;

class FILMEngine final : public KeyAcceleratorCallBack,
                         public Thread,
                         public IEngine,
                         public InterfaceBaseNoRef<DXGraphicModule> {
public:
    static FILMEngine& Instance();

    // ---- Seams (set before the engine thread starts) ----
    void SetLayerFactory(ScriptLayerFactory factory) { m_layerFactory = std::move(factory); }
    const ScriptLayerFactory& GetLayerFactory() const { return m_layerFactory; }
    // Null installs the engine's silent stand-in.
    void SetMessageWindow(IMessageWindow* window);
    IMessageWindow* GetMessageWindow() { return m_messageWindow; }
    void SetInGameStates(IInGameStates* states) { m_inGame = states; }
    void SetEngineSounds(IEngineSounds* sounds) { m_sounds = sounds; }
    void SetChapterTitle(IChapterTitle* title) { m_chapterTitle = title; }
    // The user settings object (the program's Config unless replaced, tests).
    void SetConfig(IConfig* config) { m_config = config; }
    IConfig* GetConfig() const { return m_config; }
    // Sleeps of the engine's own pacing (the 916 ms priming wait, the short
    // pauses of script changes); SleepMs unless replaced, tests.
    void SetSleeper(void (*sleeper)(uint32_t ms)) { m_sleep = sleeper ? sleeper : &SleepMs; }

    // ---- Main thread (mode driver) ----
    bool Start(int startRequest);
    // False without an engine thread; resets a lost device here on the main
    // thread; then whether the engine is not idle.
    bool IsRunning();
    bool PostStop();
    // True once no engine thread runs: at once when none was started, else
    // when it has ended and been joined (within timeoutMs); the play list is
    // then emptied.
    bool WaitStopped(uint32_t timeoutMs = kInfinite);
    // Scripts of the play list still to come (tests).
    size_t GetPlayListSize() const { return m_playList.size(); }
    void OnKey(uint32_t keyCode) override;
    // The mode driver's settings handed over after it read its own file.
    void SetMenuMusicName(std::u16string_view name) { m_menuMusicName = name; }
    void SetEndingBackgroundFlag(int on) { m_endingBackground = on; }
    // The installer's "Version" (window subtitle) and "Script" (script version)
    // values; start-up hands them over before the first reference.
    void SetInstallValues(std::u16string_view version, std::u16string_view script) {
        m_installVersion = version;
        m_installScript = script;
    }
    // The version text once the mode driver has completed it with the engine
    // settings' "[Version]" (no installer): the running game keeps it in the title.
    void SetInstallVersion(std::u16string_view version) { m_installVersion = version; }
    // The loading picture asked for by a load (read and cleared by the main thread).
    bool IsLoadingRequested() const { return m_loadingRequested.load(); }
    void SetLoadingRequested(bool on) { m_loadingRequested = on; }

    // ---- Settings and components ----
    const FilmEngineSettings& GetSettings() const { return m_settings; }
    const std::u16string& GetScriptFolder() const { return m_scriptFolder; }
    float GetScriptVersion() const { return m_scriptVersion; }
    int GetLookAhead() const { return m_lookAhead; }
    FlagsHash* GetGameFlags() { return m_gameFlags.Get(); }
    FlagsHash* GetSystemFlags() { return m_systemFlags.Get(); }
    BackLog& GetBackLog() { return m_backLog; }
    SaveData* GetSaveData() { return m_saveData.get(); }
    FontData* GetFont() { return m_font.Get(); }
    IMenuBar* GetMenuBar() { return m_menuBar; }
    ScriptSlot& MainSlot() { return m_mainSlot; }
    ScriptSlot& PreloadSlot() { return m_preloadSlot; }
    std::u16string GetScriptName() const;
    const std::u16string& GetMenuMusicName() const { return m_menuMusicName; }

    // ---- Engine thread: clock, pause and speed ----
    uint32_t GetTime() { return m_clock.GetTime(); }
    // The last tick whose work was done, and how many ticks were done in all
    // (readable from any thread).
    uint32_t GetCurrentTick() const { return m_tickSeen.load(); }
    uint64_t GetTicksDone() const { return m_ticksDone.load(); }
    // The game start has started the clock and waits for it to move past 0
    // (readable from any thread): with a hand-driven clock, one move now gives
    // the run's first tick; a move before it is not counted.
    bool IsAwaitingFirstTick() const { return m_awaitingFirstTick.load(); }
    // Thread messages taken from the queue so far, acted on or dropped.
    uint64_t GetMessagesHandled() const { return m_messagesHandled.load(); }
    // Passes of the engine loop so far, and whether the running state now
    // waits for its next tick (readable from any thread). The wait ends when
    // the tick is due, or at once for a thread message; a pass is made only
    // then, never to look at a clock that has not moved.
    uint64_t GetPassCount() const { return m_passes.load(); }
    bool IsWaitingForTick() const { return m_waitingForTick.load(); }
    // While the engine thread waits between passes, the program-clock time
    // (ClockSource micros) its wait lasts until: the running state's next tick,
    // the end fade's next frame, the game start's first tick; kNoDueMicros for
    // a wait that only a message or its real-time limit ends (paused, idle).
    // 0 while the thread works (readable from any thread).
    uint64_t GetWaitDue() const { return m_waitDue.load(); }
    void StartClock() { m_clock.Start(); }
    void AddPause();
    void RemovePause();
    int Pause();
    int Resume();
    int GetPauseCount() const { return m_pauseCount.load(); }
    // Whether the pause in force is the player's own (pause key or button): the
    // menus and the screen switch then give the game back still paused.
    bool IsUserPaused() const { return m_userPause.load(); }
    int SetTemporarySpeed(int index);
    void RestoreSpeed();
    void BeginEndFade();
    // Enters the screen switch (state 6), paused; 0 when already there.
    int RequestFullScreenSwitch();
    // The save offer at a route end: the in-game menu state opens with the
    // feeling-gauge popup, which leads to the save screen; paused. 0 (and
    // nothing done) while an in-game menu runs.
    int OpenRouteEndSave();
    // Leaves a menu state when no in-game menus are installed: back to play,
    // or to idle after an ending.
    void LeaveMenuState();

    // ---- Engine thread: the state passes ----
    bool Tick();
    bool PumpMessages();
    bool RunningTick();
    bool StartGame();
    bool AdvanceScript(uint32_t t);
    bool SwapScriptSlots();
    bool ScriptChangeTick();
    void RewindToScriptStart();
    void ResyncScript(bool redraw);
    int ShowHud();
    int HideHud();
    // After a display change: the running script's placement and the message
    // window's layout follow the new screen.
    void Relayout();
    void DrawFrame();
    // A fade of the fade sprite over ms since the fade start: in from or out to
    // black. True when it has completed.
    bool Fade(bool in, uint32_t ms);
    // A screen or popup opening over the game ends an opening fade still under
    // way, whose sprite would otherwise stay over the screen at the level it
    // had (the fade only moves while the game runs).
    void EndOpeningFade();
    void SetState(int state) { m_state = state; }
    int GetSubstate() const { return m_substate; }
    void SetSubstate(int s) { m_substate = s; }

    // ---- What the script slots and commands use ----
    bool IsBackSelect() const { return m_backSelect.load(); }
    // The script layer passes over "[Next]" while a super skip runs.
    bool IsSuperSkip() const { return m_superSkip.load(); }
    void SetSelectPending(bool on);
    void SetSelectShowing(int value) { m_selectShowing = value; }
    int GetChangeKind() const { return m_changeKind.load(); }
    int GetJumpFlag() const { return m_jumpFlag.load(); }
    bool IsEndOfGamePending() const { return m_endOfGame.load() != 0; }
    bool IsChapterTitleShown() const { return m_chapterTitleShown != 0; }
    // The chapter title shown again over the game (after a popup): while it is
    // set, each frame moves the title's fades on.
    void SetChapterTitleShown(int shown) { m_chapterTitleShown = shown; }
    bool IsNoDraw() const { return m_noDraw.load(); }
    std::u16string GetSelectOwnerName() const;
    const std::u16string& GetReplayEndName() const { return m_replayEndName; }
    void SetReplayEndName(std::u16string_view name) { m_replayEndName = name; }

    // ---- IEngine: route library (0-15) ----
    int AddRoutePoint(int point, const char16_t* scriptPath) override;
    int GetSelectResult() override;
    int GetGameInt(const char16_t* name) override;
    void SetGameInt(const char16_t* name, int value) override;
    int GetGameBool(const char16_t* name) override;
    void SetGameBool(const char16_t* name, int value) override;
    int GetSystemBool(const char16_t* name) override;
    void SetSystemBool(const char16_t* name, int value) override;
    int GetSystemInt(const char16_t* name) override;
    void SetSystemInt(const char16_t* name, int value) override;
    void ClearGameFlags() override;
    void ClearBackLog() override;
    void SetFeelingChanged(int flag) override;
    int GetEditionMode() override;
    void SetRouteEnd(int flag) override;
    void AddScriptChangeLog() override;
    // ---- IEngine: files (16) ----
    IFile* OpenFile(const char16_t* path) override;
    // ---- IEngine: menus (17-60) ----
    int GetStartRequest() override;
    void SetStartRequest(int request) override;
    void SetMenuRequest(int code) override;
    void PlaySystemSe(int kind) override;
    void PlaySe(const char16_t* file) override;
    void DrawGlyph(void* bits, int x, int y, int pitch, char16_t ch) override;
    int GetUseEnglish() override;
    int GetUseAgate() override;
    int GetBackLogType() override;
    int GetBackLogKind(int index) override;
    int GetBackLogCount() override;
    int GetBackLogText(int index, char16_t* name, int nameCapacity, char16_t* text, int textCapacity) override;
    void SetVoiceVolume(float volume) override;
    void SetCommentaryVolume(float volume) override;
    void SetSeVolume(float volume) override;
    void SetBgmVolume(float volume) override;
    void SetMute(int mute) override;
    int IsSkipAllowed() override;
    int SetSpeed(int index) override;
    void SetScriptListMode(int on) override;
    void SetReplayMode(int on) override;
    int GetReplayMode() override;
    int GetSaveInfo(int slot, char16_t* date, int dateCapacity, char16_t* chapter, int chapterCapacity,
                    char16_t* comment, int commentCapacity) override;
    int SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) override;
    int AddScriptList(const char16_t* script) override;
    int GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up, int* down, int* left,
                 int* right, int* decide, int* cancel) override;
    IFace* CreateObject(int kind) override;
    void LogError(const char16_t* format, const char16_t* argument) override;
    int IsSamePoint(const float* a, const float* b) override;
    int GetDisplayType() override;
    int IsFullScreen() override;
    int GetScreenWidth() override;
    int GetContentHeight() override;
    int GetTypeMiniNote() override;
    int GetAutoDisplaySetting() override;
    int CanSwitchWide() override;
    int CanSwitchFullScreen() override;
    int GetTextInput() override;
    int OpenCommentDialog(const char16_t* oldComment) override;
    void SetCommentaryMode(int on) override;
    int GetCommentaryMode() override;
    int GetEditionValue() override;
    int IsEndClear(int which) override;
    int ApplyRenderStates() override;
    // ---- IEngine: engine control (61-85) ----
    int TogglePause() override;
    int OpenMenu(int type) override;
    int ChangeScript(int kind) override;
    int OpenReturnDialog(int kind) override;
    int GetScriptListMode() override;
    int IsPaused() override;
    void SetSkipMode(bool on) override;
    bool IsSkipBlocked() override;
    int GetState() override;
    float GetSpeed() override;
    int GetSpeedIndex() override;
    void ToggleAutoMode() override;
    void RequestBackSelect(bool search) override;
    int SetScriptName(const char16_t* name) override;
    void SetSuperSkip(bool on) override;
    const char16_t* GetLayerText() override;
    bool GetAutoMode() override;
    int GetAutoModeStart() override;
    bool IsSelectPending() override;
    int IsSelectShowing() override;
    EngineCursorPos GetCursorPos() override;
    int GetInputState(int index) override;
    int IsCancelInput() override;
    int GetUseMusicBox() override;
    int GetFeelingChanged() override;

    // ---- Render module (key 10000) ----
    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override { return 1; }
    int32_t Render() override;
    int32_t PostRender() override { return 1; }

    // What the in-game menu states read and move on: the request of the next
    // screen, the popup's kind and step, and whether the popup runs in front of
    // the route-end save screen.
    int GetMenuRequest() const { return m_menuRequest.load(); }
    int GetPopupKind() const { return m_popupKind.load(); }
    void SetPopupKind(int kind) { m_popupKind = kind; }
    int GetPopupStep() const { return m_popupStep.load(); }
    void SetPopupStep(int step) { m_popupStep = step; }
    int GetPopupFromMenu() const { return m_popupFromMenu.load(); }
    void SetPopupFromMenu(int on) { m_popupFromMenu = on; }
    int GetMenuType() const { return m_menuType.load(); }

    FILMEngine();
    ~FILMEngine() override;

protected:
    // The first and last reference.
    void Start() override { Init(); }
    void Stop() override { Exit(); }
    uint32_t Run() override;

private:
    class SaveHost;
    class LogHost;
    class SilentMessageWindow;

    bool Init();
    bool Exit();
    bool ThreadInit();
    bool ThreadCleanup();
    void HandleMessage(uint32_t message, intptr_t param);
    void PollInput();
    void WheelSpeed();
    void EndFadeTick();
    // Waits until the program clock reaches `dueMicros` (ClockSource time), a
    // thread message arrives or the engine is woken (m_wake), at most
    // `limitMs` of real time.
    void WaitUntil(uint64_t dueMicros, uint32_t limitMs = kInfinite);
    void ApplySpeedFactor(int index);
    bool LoadInto(ScriptSlot& slot, uint32_t startFrame, const std::u16string& name);
    bool ChooseNextScript();
    void JumpToEnd(uint32_t endTick);
    void ReadSettingsFile();
    void SetScriptNameText(std::u16string_view name);
    bool IsScriptRead(const std::u16string& name);
    void Sleep(uint32_t ms) { m_sleep(ms); }

    // ---- Settings (Init) ----
    FilmEngineSettings m_settings;
    int m_agate = 0;
    float m_scriptVersion = -1.0f;
    std::u16string m_scriptFolder;
    int m_lookAhead = 22;
    std::u16string m_menuMusicName;
    int m_endingBackground = 0;
    std::u16string m_installVersion;
    std::u16string m_installScript;
    std::atomic<bool> m_loadingRequested{false};
    IConfig* m_config = nullptr;
    void (*m_sleep)(uint32_t) = &SleepMs;

    // ---- Stores ----
    IFaceHolder<FlagsHash> m_systemFlags;
    IFaceHolder<FlagsHash> m_gameFlags;
    BackLog m_backLog;
    std::unique_ptr<SaveHost> m_saveHost;
    std::unique_ptr<LogHost> m_logHost;
    std::unique_ptr<SaveData> m_saveData;
    IFaceHolder<FontData> m_font;

    // ---- Scripts ----
    ScriptLayerFactory m_layerFactory;
    ScriptSlot m_mainSlot;
    ScriptSlot m_preloadSlot;
    mutable CriticalSection m_nameLock;
    std::u16string m_scriptName;
    std::u16string m_selectOwnerName;
    std::u16string m_replayEndName;
    std::atomic<int> m_listMode{0};
    std::deque<std::u16string> m_playList;

    // ---- Requests ----
    std::atomic<int> m_startRequest{-1};
    int m_startArgument = -1;
    std::atomic<int> m_replayMode{0};
    std::atomic<int> m_menuRequest{0};
    std::atomic<int> m_menuType{0};
    std::atomic<int> m_popupKind{0};
    std::atomic<int> m_popupStep{0};
    std::atomic<int> m_popupFromMenu{0};
    std::atomic<int> m_changeKind{0};
    std::atomic<int> m_endOfGame{0};
    std::atomic<bool> m_backSelect{false};
    std::atomic<bool> m_backSearch{false};

    // ---- Progress ----
    std::atomic<int> m_nextChosen{0};
    std::atomic<int> m_endOfStory{0};
    std::atomic<bool> m_noDraw{false};
    bool m_titleSet = false;
    std::atomic<int> m_jumpFlag{0};
    bool m_openingFade = false;
    std::atomic<bool> m_skipMode{false};
    std::atomic<bool> m_superSkip{false};

    // ---- State and clock ----
    std::atomic<int> m_state{kStateIdle};
    std::atomic<int> m_substate{0};
    EngineClock m_clock;
    std::atomic<uint32_t> m_tickSeen{0};
    std::atomic<uint64_t> m_ticksDone{0};
    std::atomic<bool> m_awaitingFirstTick{false};
    std::atomic<uint64_t> m_messagesHandled{0};
    std::atomic<uint64_t> m_passes{0};
    std::atomic<bool> m_waitingForTick{false};
    std::atomic<uint64_t> m_waitDue{0};
    // Ends the engine thread's wait for work that did not come as a message
    // (a start request set from another thread).
    Event m_wake{false, false};
    std::atomic<int> m_speedIndex{0};
    int m_savedSpeedIndex = 0;
    std::atomic<float> m_speedFactor{1.0f};

    // ---- Pause and auto ----
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_userPause{false};
    std::atomic<int> m_pauseCount{0};
    CriticalSection m_pauseLock;
    std::atomic<bool> m_autoMode{false};
    std::atomic<uint32_t> m_autoStart{0};

    // ---- Choice ----
    std::atomic<bool> m_selectPending{false};
    std::atomic<int> m_selectShowing{0};

    // ---- Menus, message window, fade ----
    IMenuBar* m_menuBar = nullptr;
    std::unique_ptr<SilentMessageWindow> m_silentWindow;
    IMessageWindow* m_messageWindow = nullptr;
    IInGameStates* m_inGame = nullptr;
    IEngineSounds* m_sounds = nullptr;
    IChapterTitle* m_chapterTitle = nullptr;
    ISprite* m_fadeSprite = nullptr;
    std::atomic<bool> m_fadeVisible{false};
    uint32_t m_fadeStart = 0;
    std::atomic<int> m_chapterTitleShown{0};
    bool m_modulesRegistered = false;

    // ---- Input snapshot ----
    mutable CriticalSection m_inputLock;
    float m_cursor[2] = {-1.0f, -1.0f};
    int m_input[9] = {};

    // ---- Other ----
    std::atomic<int> m_feelingChanged{0};
    std::atomic<int> m_routeEnd{0};
    int m_commentaryMode = 0;
    std::u16string m_comment;
    bool m_initialized = false;
};

}  // namespace FILM
