// The engine thread: its start and end, the state dispatcher, the thread
// messages, the running pass, the clock's pause and the play speeds.

#include <algorithm>

#include "GameEngine/film/engine/EngineKeys.h"
#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/system/ErrorLog.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "common/IMenuBar.h"
#include "common/PanelryExports.h"
#include "platform/core/Clock.h"
#include "platform/core/Diagnostics.h"

namespace FILM {

namespace {
// The end fade and the opening fade.
constexpr uint32_t kEndFadeMs = 1000;
constexpr uint32_t kIdleSleepMs = 50;
constexpr uint32_t kCursorHideMs = 3000;
// A wheel turn beyond this changes the speed by one step.
constexpr int kWheelStep = 180;
}  // namespace

// ---- Main thread ----

bool FILMEngine::Start(int startRequest) {
    if (Thread::IsStarted()) return false;
    m_startArgument = startRequest;
    m_clock.baseTicks = 0;
    m_state = kStateRunning;
    if (!Thread::Start()) {
        m_state = kStateIdle;
        return false;
    }
    return true;
}

bool FILMEngine::IsRunning() {
    if (!Thread::IsStarted()) return false;
    if (DX9GraphicBase::IsDeviceLost()) DX9GraphicBase::ResetDevice(DX9GraphicBase::IsFullScreen());
    return m_state.load() != kStateIdle;
}

bool FILMEngine::PostStop() {
    if (!Thread::IsStarted()) return false;
    return PostMessage(kMsgStop, 0, 0);
}

bool FILMEngine::WaitStopped(uint32_t timeoutMs) {
    // No thread (never started, or its start failed): nothing to wait for.
    if (!Thread::IsStarted()) return true;
    if (!Join(timeoutMs)) return false;
    // A play list the run did not finish is not played by the next one.
    m_playList.clear();
    return true;
}

void FILMEngine::OnKey(uint32_t keyCode) {
    if (!Thread::IsStarted()) return;
    if (auto key = FindEngineKey(keyCode)) PostMessage(key->message, 0, key->param);
}

// ---- The thread body ----

uint32_t FILMEngine::Run() {
    SetWaitMessageMode(true);
    DX9GraphicBase::SetThreadRendering(1);
    ThreadInit();
    if (StartGame()) {
        m_substate = 0;
        while (Tick()) {
        }
    } else {
        ErrorLogPrintf(GetUseEnglish() ? u"Unable to find startup script.\n" : u"起動スクリプトが見つかりません。\n");
    }
    ThreadCleanup();
    DX9GraphicBase::SetThreadRendering(0);
    SetWaitMessageMode(false);
    return 0;
}

bool FILMEngine::ThreadInit() {
    m_clock.currentTick = 0;
    m_clock.lastTickDone = UINT32_MAX;
    m_tickSeen = 0;
    m_startRequest = -1;
    m_pauseCount = 0;
    m_changeKind = 0;
    m_paused = false;
    m_userPause = false;
    m_autoMode = m_config->GetBool(u"AutoMode", 0) != 0;
    m_selectPending = false;
    m_selectShowing = 0;
    m_backSelect = false;
    m_backSearch = false;
    m_superSkip = m_skipMode = m_noDraw = false;
    m_openingFade = m_titleSet = false;
    m_nextChosen = 0;
    m_endOfStory = 0;
    m_jumpFlag = 0;
    m_endOfGame = 0;
    m_chapterTitleShown = 0;
    m_feelingChanged = 0;
    m_routeEnd = 0;
    m_speedFactor = 1.0f;
    m_clock.speedFactor = 1.0f;
    m_speedIndex = 0;
    m_savedSpeedIndex = 0;

    m_gameFlags->Clear();
    if (m_sounds) m_sounds->ResetForRun();

    if (m_menuBar) {
        m_menuBar->Init(DX9GraphicBase::GetDevice(), this);
        m_menuBar->AddRef();
    }
    m_messageWindow->AddRef();

    m_menuRequest = 0;
    m_popupStep = 0;
    m_popupFromMenu = 0;
    m_fadeVisible = false;

    auto* sprite = new DX9Sprite2D;
    sprite->AddRef();
    m_fadeSprite = sprite;
    m_fadeSprite->Create(1, 0);
    m_fadeSprite->SetRect(-0.5f, -0.5f, float(GetScreenWidth() + 1), float(GetContentHeight() + 1), 1.0f);
    DX9GraphicBase::RegisterModule(this, kDrawKeyFade);

    m_backLog.Clear();
    {
        CriticalSectionLock lock(m_inputLock);
        m_cursor[0] = m_cursor[1] = -1.0f;
        for (int& v : m_input) v = 0;
    }
    InputMouse::SetCursorAutoHide(kCursorHideMs);

    {
        // The main thread may be drawing (the loading picture of a load that
        // restarts the game): the device is recorded under the render lock.
        MutexLock lock(DX9GraphicBase::GetRenderMutex());
        RecordRenderStates();
    }
    int count = 0;
    const EngineKey* keys = EngineKeys(&count);
    for (int i = 0; i < count; ++i) KeyAccelerator::Register(this, keys[i].code);
    m_clock.Stop();
    return true;
}

bool FILMEngine::ThreadCleanup() {
    m_mainSlot.Stop();
    DebugOutput(u"Script.Free\n");
    m_mainSlot.Release();
    // A script preloaded for a next one this run never reached goes too: it
    // would hold its pictures, sounds and loader thread through the title, and
    // a later run whose story ends without a load of its own would swap it in.
    m_preloadSlot.Release();
    m_preloadSlot.Reset();  // one still loading
    if (m_sounds) m_sounds->StopAllMusic();
    HideHud();
    if (m_inGame) m_inGame->CloseOpenMenus();

    DX9GraphicBase::UnregisterModule(this);
    if (m_fadeSprite) {
        m_fadeSprite->Release();
        m_fadeSprite = nullptr;
    }
    int count = 0;
    const EngineKey* keys = EngineKeys(&count);
    for (int i = 0; i < count; ++i) KeyAccelerator::Unregister(this, keys[i].code);

    m_backLog.Clear();
    m_messageWindow->Release();
    if (m_menuBar) m_menuBar->Release();
    objDelete::Instance().Flush();
    {
        MutexLock lock(DX9GraphicBase::GetRenderMutex());
        ReleaseRenderStates();
    }
    if (m_saveData) m_saveData->SaveFlags();
    InputMouse::SetCursorAutoHide(0);
    m_speedFactor = 1.0f;
    m_clock.speedFactor = 1.0f;
    return true;
}

// ---- One pass ----

bool FILMEngine::Tick() {
    switch (m_state.load()) {
    case kStateRunning:
        RunningTick();
        break;
    case kStateEndFade:
        EndFadeTick();
        break;
    case kStateMenu:
        if (m_inGame)
            m_inGame->MenuTick();
        else
            LeaveMenuState();
        break;
    case kStateReturnDialog:
        if (m_inGame)
            m_inGame->PopupTick();
        else
            LeaveMenuState();
        break;
    case kStateScreenSwitch:
        if (m_inGame)
            m_inGame->ScreenSwitchTick();
        else
            LeaveMenuState();
        break;
    case kStateScriptChange:
        ScriptChangeTick();
        break;
    default:
        WaitUntil(UINT64_MAX, kIdleSleepMs);
        m_state = kStateIdle;
        break;
    }
    if (m_sounds) m_sounds->ReleaseFinishedSe();
    ++m_passes;
    return PumpMessages();
}

void FILMEngine::WaitUntil(uint64_t dueMicros, uint32_t limitMs) {
    m_waitDue = dueMicros;
    WaitForClock(dueMicros, {Queue(), &m_wake}, limitMs);
    m_waitDue = 0;
}

bool FILMEngine::PumpMessages() {
    ThreadMsg msg;
    while (Thread::PeekMessage(&msg)) {
        if (msg.message == kMsgStop) {
            DebugOutput(u"----ExitEngine----\n");
            return false;
        }
        HandleMessage(msg.message, msg.lParam);
        ++m_messagesHandled;
    }
    return true;
}

void FILMEngine::HandleMessage(uint32_t message, intptr_t param) {
    const bool running = m_state.load() == kStateRunning && !m_selectPending.load();
    const bool story = running && !m_listMode.load() && !m_replayMode.load();
    switch (message) {
    case kMsgPause:
        if (!running) return;
        TogglePause();
        if (m_menuBar) m_menuBar->UpdatePauseButton();
        return;
    case kMsgSpeed:
        if (!running || IsSkipBlocked() || !IsSkipAllowed()) return;
        SetSpeed(static_cast<int>(param));
        if (m_menuBar) m_menuBar->SetSpeedChanged(1);
        return;
    case kMsgSave:
        if (story) OpenMenu(REQ_SAVE);
        return;
    case kMsgLoad:
        if (story) OpenMenu(REQ_LOAD);
        return;
    case kMsgBackLog:
        if (story) OpenMenu(REQ_BACKLOG);
        return;
    case kMsgMessageWindow:
        if (running) SetDrawMessage(GetDrawMessage() == 0 ? 1 : 0);
        return;
    case kMsgAutoMode:
        if (running && m_menuBar) m_menuBar->ToggleAutoMode();
        return;
    case kMsgSettings:
    case kMsgSettingsSound:
    case kMsgSettingsMotion:
        if (!running) return;
        OpenMenu(REQ_CONFIG);
        SetPageNo(message == kMsgSettings ? 0 : message == kMsgSettingsSound ? 1 : 2);
        return;
    case kMsgRewind:
        if (running && m_menuBar) m_menuBar->Rewind();
        return;
    case kMsgSkip:
        if (running) ChangeScript(2);
        return;
    case kMsgTitle:
        // The key asks for the return to the title (param 0); the quit question
        // (param 9) comes from the main thread's close button or quit key.
        if (param == 9 ? m_state.load() == kStateRunning : running) OpenReturnDialog(param == 9 ? 9 : 1);
        return;
    case kMsgRouteMap:
        if (running && !m_listMode.load()) OpenMenu(REQ_ROUTEMAP);
        return;
    case kMsgSuperSkip:
        if (story && !IsSkipBlocked() && GetSuperSkipFlag()) {
            SetSuperSkip(true);
            ChangeScript(5);
        }
        return;
    case kMsgFullScreen:
    case kMsgLeaveFullScreen:
        if (!DX9GraphicBase::CanToggleFullScreen()) return;
        if (message == kMsgLeaveFullScreen && DX9GraphicBase::IsFullScreen() != 1) return;
        if (m_state.load() == kStateRunning)
            RequestFullScreenSwitch();
        else
            SetFullFlag(1);
        return;
    default:
        return;
    }
}

bool FILMEngine::RunningTick() {
    if (m_pauseCount.load() != 0) {
        // A paused game draws about 20 frames a second; a message (the key
        // that ends the pause) is taken at once.
        WaitUntil(UINT64_MAX, kIdleSleepMs);
        PollInput();
        DrawFrame();
    } else {
        uint32_t now = m_clock.GetTime();
        if (now == m_clock.lastTickDone) {
            // Nothing to do until the clock reaches the next tick: the pass
            // waits for it, and does it when the wait ends there. A stopped
            // clock (no tick comes by itself) is looked at again as an idle
            // pass would; a thread message ends the pass for the queue.
            const uint64_t due = m_clock.MicrosAt(now + 1);
            m_waitingForTick = true;
            WaitUntil(due, due == UINT64_MAX ? kIdleSleepMs : kInfinite);
            m_waitingForTick = false;
            now = m_clock.GetTime();
        }
        m_clock.currentTick = now;
        if (now != m_clock.lastTickDone) {
            if (!m_titleSet) {
                SetWindowSubTitle(m_installVersion.c_str());
                m_titleSet = true;
            }
            m_clock.lastTickDone = now;
            PollInput();
            if (!IsSkipBlocked() && IsSkipAllowed() && GetMouseWheel() == 0) WheelSpeed();
            bool goOn = AdvanceScript(now);
            m_tickSeen = m_clock.currentTick;
            if (!goOn) {
                BeginEndFade();
                ++m_ticksDone;
                return false;
            }
            if (!m_noDraw.load()) DrawFrame();
            ++m_ticksDone;
        }
    }
    if (m_startRequest.load() != -1) {
        SetSystemBool(u"FLAG_LOGO", 1);
        BeginEndFade();
        return false;
    }
    return true;
}

void FILMEngine::DrawFrame() {
    const uint32_t t = m_clock.currentTick;
    if (m_menuBar) m_menuBar->Process(t);
    if (m_sounds) m_sounds->FadeBgmStep(t);
    m_mainSlot.UpdateTextAndSelect(t);
    m_mainSlot.UpdateRealtime(t);
    if (m_openingFade && Fade(true, kEndFadeMs)) m_openingFade = false;
    if (m_chapterTitleShown && m_chapterTitle) m_chapterTitle->UpdateTelopFades(t);
    DX9GraphicBase::RenderFrame();
}

bool FILMEngine::Fade(bool in, uint32_t ms) {
    uint32_t elapsed = ElapsedMs(TimeGetTime(), m_fadeStart);
    bool done = elapsed >= ms;
    uint32_t level = done ? 255u : static_cast<uint32_t>(uint64_t(elapsed) * 255u / (ms ? ms : 1));
    uint32_t alpha = in ? 255u - level : level;
    if (m_fadeSprite) m_fadeSprite->SetColor(static_cast<GfxColor>(alpha << 24));
    m_fadeVisible = alpha != 0;
    return done;
}

void FILMEngine::EndFadeTick() {
    if (m_substate == 0) {
        m_fadeStart = TimeGetTime();
        m_substate = 1;
    }
    m_mainSlot.UpdateRealtime(m_clock.currentTick);
    const bool done = Fade(false, kEndFadeMs);
    if (done) {
        if (m_routeEnd.load() == 0) {
            m_substate = 0;
            m_state = kStateIdle;
        } else {
            m_endOfGame = 1;
            m_fadeVisible = false;
            OpenRouteEndSave();
        }
    }
    DX9GraphicBase::RenderFrame();
    if (done) return;
    // The next frame of the fade is drawn at the next tick of the tick rate,
    // counted from the fade's start, and the last one at its end. (The clock
    // may have moved since the fade was drawn: a frame already due is not
    // waited for.)
    const uint64_t nowMs = GetClockSource()->NowMicros() / 1000;
    const uint32_t elapsed = ElapsedMs(static_cast<uint32_t>(nowMs), m_fadeStart);
    if (elapsed >= kEndFadeMs) return;
    const uint32_t rate = m_clock.tickRate ? m_clock.tickRate : 1;
    const uint32_t nextMs = std::min(((elapsed * rate / 1000 + 1) * 1000 + rate - 1) / rate, kEndFadeMs);
    WaitUntil((nowMs + (nextMs - elapsed)) * 1000);
}

void FILMEngine::EndOpeningFade() {
    if (!m_openingFade) return;
    Fade(true, 0);
    m_openingFade = false;
}

int FILMEngine::RequestFullScreenSwitch() {
    if (m_state.load() == kStateScreenSwitch) return 0;
    Pause();
    EndOpeningFade();
    m_substate = 0;
    m_state = kStateScreenSwitch;
    return 1;
}

int FILMEngine::OpenRouteEndSave() {
    if (m_state.load() == kStateMenu) return 0;
    Pause();
    m_popupKind = REQ_SAVEFEEL;
    m_substate = 11;
    m_popupStep = 0;
    m_state = kStateMenu;
    m_popupFromMenu = 1;
    EndOpeningFade();
    m_mainSlot.Unregister();
    // The feeling-gauge popup leads to the save screen.
    SetReMenu(REQ_SAVE);
    return 1;
}

void FILMEngine::LeaveMenuState() {
    m_substate = 0;
    m_popupStep = 0;
    // The route-end offer took the script's picture off the screen.
    const bool routeEnd = m_popupFromMenu.exchange(0) != 0;
    if (m_endOfGame.load()) {
        m_state = kStateIdle;
        return;
    }
    if (routeEnd) m_mainSlot.Register();
    // The clock runs again before the running state shows.
    Resume();
    m_state = kStateRunning;
}

void FILMEngine::BeginEndFade() {
    m_substate = 0;
    m_state = kStateEndFade;
    AddPause();
}

// ---- Pause ----

void FILMEngine::AddPause() {
    if (++m_pauseCount != 1) return;
    m_clock.Hold();
    if (m_sounds) {
        m_sounds->PauseMusic(m_clock.currentTick);
        m_sounds->SomPause();
    }
    m_mainSlot.Pause(m_clock.currentTick);
}

void FILMEngine::RemovePause() {
    if (--m_pauseCount != 0) return;
    if (m_sounds) {
        m_sounds->ResumeMusic();
        m_sounds->SomResume();
    }
    m_mainSlot.Resume(m_clock.currentTick);
    m_clock.Start();
}

int FILMEngine::Pause() {
    CriticalSectionLock lock(m_pauseLock);
    if (!m_paused.load()) {
        m_paused = true;
        AddPause();
    }
    return 1;
}

int FILMEngine::Resume() {
    CriticalSectionLock lock(m_pauseLock);
    if (m_paused.load()) {
        m_paused = false;
        RemovePause();
    }
    return 1;
}

int FILMEngine::TogglePause() {
    if (m_paused.load()) {
        Resume();
        m_userPause = false;
    } else {
        Pause();
        m_userPause = true;
    }
    return 1;
}

int FILMEngine::IsPaused() { return m_paused.load() ? 1 : 0; }

// ---- Speeds ----

void FILMEngine::ApplySpeedFactor(int index) {
    float factor = EngineClock::kSpeeds[index];
    m_speedFactor = factor;
    m_clock.speedFactor = factor;
}

int FILMEngine::SetSpeed(int index) {
    if (index == m_speedIndex.load()) {
        m_savedSpeedIndex = index;
        return 1;
    }
    AddPause();
    if (index < 0 || index >= EngineClock::kSpeedCount) index = 0;
    ApplySpeedFactor(index);
    const int old = m_speedIndex.load();
    const bool resync = old > 2 && index < 3 && !m_paused.load();
    m_speedIndex = index;
    m_savedSpeedIndex = index;
    m_mainSlot.SetSpeed(m_speedFactor.load());
    if (m_sounds) m_sounds->SetBgmSpeed(m_speedFactor.load());
    RemovePause();
    if (resync) m_mainSlot.Seek(m_clock.currentTick, 1);
    return 1;
}

int FILMEngine::SetTemporarySpeed(int index) {
    if (index == m_speedIndex.load()) return 1;
    const bool wasPaused = m_paused.load();
    if (!wasPaused) Pause();
    m_savedSpeedIndex = m_speedIndex.load();
    if (index < 0 || index >= EngineClock::kSpeedCount) index = 0;
    ApplySpeedFactor(index);
    m_speedIndex = index;
    m_clock.Hold();
    m_clock.Start();
    m_mainSlot.SetSpeed(m_speedFactor.load());
    if (m_sounds) m_sounds->SetBgmSpeed(m_speedFactor.load());
    if (!wasPaused) Resume();
    return 1;
}

void FILMEngine::RestoreSpeed() {
    m_clock.Hold();
    m_speedIndex = m_savedSpeedIndex;
    ApplySpeedFactor(m_savedSpeedIndex);
    if (m_sounds) m_sounds->SetBgmSpeed(m_speedFactor.load());
    m_clock.Start();
    m_mainSlot.SetSpeed(m_speedFactor.load());
}

float FILMEngine::GetSpeed() { return m_speedFactor.load(); }
int FILMEngine::GetSpeedIndex() { return m_speedIndex.load(); }

void FILMEngine::WheelSpeed() {
    int delta;
    {
        CriticalSectionLock lock(m_inputLock);
        delta = m_input[2];
    }
    if (delta == 0 || m_selectPending.load()) return;
    const int index = m_speedIndex.load();
    if (delta > kWheelStep && index < EngineClock::kSpeedCount - 1) {
        SetSpeed(index + 1);
        if (m_menuBar) m_menuBar->SetSpeedChanged(1);
    } else if (delta < -kWheelStep && index > 0) {
        SetSpeed(index - 1);
        if (m_menuBar) m_menuBar->SetSpeedChanged(1);
    }
}

// ---- Auto mode and skipping ----

void FILMEngine::ToggleAutoMode() {
    bool on = !m_autoMode.load();
    if (on) m_autoStart = TimeGetTime();
    m_autoMode = on;
    m_config->SetBool(u"AutoMode", on ? 1 : 0);
}

bool FILMEngine::GetAutoMode() { return m_autoMode.load(); }
int FILMEngine::GetAutoModeStart() { return static_cast<int>(m_autoStart.load()); }

bool FILMEngine::IsScriptRead(const std::u16string& name) {
    return GetSystemBool(name.c_str()) != 0;
}

int FILMEngine::IsSkipAllowed() {
    if (GetSkipFlag()) return 1;
    return IsScriptRead(GetScriptName()) ? 1 : 0;
}

void FILMEngine::SetSkipMode(bool on) {
    m_skipMode = on;
    if (!on) return;
    std::u16string name = GetScriptName();
    if (!name.empty() && !IsScriptRead(name)) SetSpeed(0);
}

bool FILMEngine::IsSkipBlocked() {
    if (!m_skipMode.load()) return false;
    std::u16string name = GetScriptName();
    return name.empty() || !IsScriptRead(name);
}

// ---- Input snapshot ----

void FILMEngine::PollInput() {
    float pos[2];
    int v[9];
    GetInput(pos, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
    CriticalSectionLock lock(m_inputLock);
    m_cursor[0] = pos[0];
    m_cursor[1] = pos[1];
    for (int i = 0; i < 9; ++i) m_input[i] = v[i];
}

}  // namespace FILM
