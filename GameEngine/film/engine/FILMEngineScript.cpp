// Game start and script changes: the first script, the tick that advances the
// running script and preloads the next one, the swap of the two slots, and the
// script-change state (restart, skip to the skip point, super skip).

#include "GameEngine/film/engine/FILMEngine.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/IMenuBar.h"
#include "common/PanelryExports.h"
#include "common/PlotweaveExports.h"
#include "platform/core/Clock.h"
#include "platform/core/Diagnostics.h"

namespace FILM {

namespace {
constexpr uint32_t kChangeFadeMs = 500;
constexpr uint32_t kCursorHideMs = 3000;
constexpr uint32_t kShortPauseMs = 100;
}  // namespace

bool FILMEngine::LoadInto(ScriptSlot& slot, uint32_t startFrame, const std::u16string& name) {
    slot.Load(startFrame, name, m_scriptVersion);
    while (!slot.Poll()) {
        if (slot.IsFailed() || !slot.HasLayer()) return false;
        SleepMs(0);
    }
    return true;
}

bool FILMEngine::StartGame() {
    m_clock.baseTicks = 0;
    m_clock.currentTick = 0;
    m_clock.lastClockValue = 0;
    LoadInitScript(this);
    ZeroReset(this);

    bool started;
    if (m_listMode.load() || m_startArgument < 0) {
        if (m_listMode.load()) {
            std::u16string first;
            if (!m_playList.empty()) {
                first = m_playList.front();
                m_playList.pop_front();
            }
            SetScriptNameText(first);
        }
        std::u16string name = GetScriptName();
        started = !name.empty() && LoadInto(m_mainSlot, 1, name);
    } else {
        SaveData* save = m_saveData.get();
        if (m_startArgument >= 100)
            started = save && save->JumpToRoutePoint(m_startArgument) != 0;
        else if (m_replayMode.load())
            started = save && save->LoadReplaySlot(m_startArgument) != 0;
        else
            started = save && save->LoadGame(m_startArgument) != 0;
        if (started && save) m_replayEndName = save->GetReplayEndName();
        if (!started) m_loadingRequested = false;
    }
    if (!started) {
        m_state = kStateIdle;
        return false;
    }

    const uint32_t lookAhead = static_cast<uint32_t>(m_lookAhead);
    m_mainSlot.Update(lookAhead + 1);
    m_mainSlot.UpdateRealtime(m_clock.currentTick);
    m_mainSlot.Update(m_clock.currentTick + lookAhead);
    // Let the first pictures and sounds load before the clock runs.
    Sleep(lookAhead * 1000 / 24);

    m_clock.Start();
    m_mainSlot.Begin(0);
    m_awaitingFirstTick = true;
    while (m_clock.GetTime() == 0) {
        m_waitDue = m_clock.MicrosAt(1);
        WaitForClock(m_waitDue.load());
        m_waitDue = 0;
    }
    m_awaitingFirstTick = false;

    m_openingFade = true;
    if (!m_listMode.load()) {
        m_chapterTitleShown = CheckScriptNo(this);
        if (m_chapterTitleShown && m_chapterTitle) m_chapterTitle->ShowTelop();
    }
    m_fadeStart = TimeGetTime();
    if (m_menuBar) m_menuBar->SetFeelGauge(this);
    ShowHud();
    return true;
}

bool FILMEngine::AdvanceScript(uint32_t t) {
    const uint32_t lookAhead = static_cast<uint32_t>(m_lookAhead);
    m_mainSlot.Update(t + lookAhead);
    const uint32_t end = m_mainSlot.GetEndTime();

    // The next script is chosen once, 20 ticks before the end (at the first
    // tick for a script shorter than that).
    if (!m_nextChosen && t + (lookAhead - 2) >= end) {
        char16_t buffer[kScriptNameChars] = {};
        if (m_listMode.load()) {
            if (GetNextChapter(buffer, kScriptNameChars)) {
                buffer[kScriptNameChars - 1] = 0;
                SetScriptName(buffer);
                DebugPrintf(u"NextScript:%s\n", buffer);
            } else {
                SetScriptNameText(u"");
                m_nextChosen = 1;
                m_endOfStory = 1;
            }
        } else if (m_backSelect.load()) {
            if (!m_backSearch) {
                if (GetBackScriptFile(this, buffer, kScriptNameChars)) {
                    buffer[kScriptNameChars - 1] = 0;
                    SetScriptName(buffer);
                    DebugPrintf(u"NextScript:%s\n", buffer);
                }
                if (m_chapterTitleShown) {
                    if (m_chapterTitle) m_chapterTitle->HideTelop();
                    m_chapterTitleShown = 0;
                }
            } else {
                searchRoot(GetScriptName().c_str(), GetGameInt(u"ROUTE"), this);
                m_backSearch = false;
            }
        } else {
            std::u16string current = GetScriptName();
            if (!current.empty()) SetSystemBool(current.c_str(), 1);  // the script counts as read
            std::u16string next = m_mainSlot.GetNextScriptName();
            SetScriptNameText(next);
            if (m_replayMode.load() && !GetGameBool(u"EndClear") && !next.empty() && next == m_replayEndName) {
                SetScriptNameText(u"");
                m_nextChosen = 1;
                m_endOfStory = 1;
            }
            DebugPrintf(u"NextScript:%s\n", GetScriptName());
            if (GetGameInt(u"ROUTE") == -1) m_nextChosen = 1;
        }
        std::u16string name = GetScriptName();
        if (!name.empty() && !m_endOfStory) {
            if (!LoadInto(m_preloadSlot, 0, name)) {
                m_endOfStory = 1;
                m_nextChosen = 1;
                return true;
            }
            m_jumpFlag = 0;
            m_preloadSlot.Update(lookAhead + 1);
            m_nextChosen = 1;
        }
    }

    if (t < end) return true;
    if (m_chapterTitleShown) {
        if (m_chapterTitle) m_chapterTitle->HideTelop();
        m_chapterTitleShown = 0;
    }
    if (m_endOfStory) return false;
    if (!m_nextChosen) return true;  // waits at its end until a next script is named
    if (m_sounds) {
        m_sounds->CheckBgmEnd(t, 1);
        m_sounds->SomCheckEnd(t);
    }
    const bool backSelect = m_backSelect.load();
    if (backSelect) {
        m_mainSlot.EndSelect();
        m_messageWindow->ClearSelectPage();
        if (m_menuBar) m_menuBar->SetFeelGauge(this);
        if (!m_listMode.load()) {
            m_chapterTitleShown = CheckScriptNo(this);
            if (m_chapterTitleShown) {
                Sleep(kShortPauseMs);
                if (m_chapterTitle) m_chapterTitle->ShowTelop();
            }
        }
    }
    if (!SwapScriptSlots()) return false;
    if (!IsSkipAllowed()) SetSpeed(0);
    m_skipMode = false;
    m_mainSlot.Update(m_clock.currentTick + lookAhead);
    if (m_noDraw.load()) {
        ChangeScript(2);
        SetRouteEnd(0);
    }
    if (m_routeEnd.load()) {
        if (!m_superSkip.load() && !backSelect) {
            Sleep(kShortPauseMs);
            OpenRouteEndSave();
            if (m_sounds) {
                m_sounds->ClearBgmName();
                m_sounds->StopBgm(0, true);
            }
        }
        m_routeEnd = 0;
    }
    m_backSelect = false;
    if (m_menuBar) m_menuBar->SetRewindArmed(0);
    return true;
}

bool FILMEngine::SwapScriptSlots() {
    m_messageWindow->SetVisible(0);
    m_clock.SetAll(0);
    m_clock.Stop();
    m_tickSeen = 0;
    if (!m_preloadSlot.IsLoaded()) return false;
    m_mainSlot.Stop();
    m_mainSlot.MoveFrom(m_preloadSlot);
    m_mainSlot.Begin(0);
    m_clock.Start();
    m_nextChosen = 0;
    return true;
}

void FILMEngine::JumpToEnd(uint32_t endTick) {
    if (m_sounds) {
        m_sounds->ClearBgmName();
        m_sounds->StopBgm(m_clock.currentTick, false);
        m_sounds->SomStop();
    }
    m_clock.SetAll(endTick);
    m_messageWindow->BeginPage();
    m_messageWindow->SetVisible(0);
}

// One second before the target (the script's start for a target nearer than that).
static uint32_t BeforeTarget(uint32_t target, uint32_t rate) { return target > rate ? target - rate : 0; }

bool FILMEngine::ScriptChangeTick() {
    const uint32_t lookAhead = static_cast<uint32_t>(m_lookAhead);
    switch (m_substate) {
    case 0:
        if (m_noDraw.load()) {
            m_substate = 2;
            return true;
        }
        m_fadeStart = TimeGetTime();
        m_substate = 1;
        [[fallthrough]];
    case 1:
        m_mainSlot.UpdateRealtime(m_clock.currentTick);
        if (Fade(false, kChangeFadeMs)) {
            m_substate = 2;
            InputMouse::SetCursorAutoHide(0);
        }
        DX9GraphicBase::RenderFrame();
        return true;
    case 2:
        HideHud();
        m_substate = m_changeKind.load() == 5 ? 6 : 3;
        return true;
    case 3: {
        const int kind = m_changeKind.load();
        if (kind == 1) {
            RewindToScriptStart();
            if (m_sounds) {
                m_sounds->ClearBgmName();
                m_sounds->StopBgm(m_clock.currentTick, false);
                m_sounds->SomStop();
            }
            m_mainSlot.ReleaseSounds();
            m_backLog.Trim();
        } else if (kind == 2) {
            const uint32_t target = m_mainSlot.GetChangeTarget();
            const uint32_t end = m_mainSlot.GetEndTime();
            const bool backSelect = m_backSelect.load();
            bool redraw;
            if (target == end || target < m_clock.currentTick || backSelect) {
                JumpToEnd(end);
                redraw = !backSelect;
                m_jumpFlag = 1;
            } else {
                RewindToScriptStart();
                m_clock.SetAll(BeforeTarget(target, m_clock.tickRate));
                redraw = true;
            }
            ResyncScript(redraw);
        }
        m_noDraw = false;
        m_substate = 4;
    }
        [[fallthrough]];
    case 4:
        InputMouse::SetCursorAutoHide(kCursorHideMs);
        if (!m_noDraw.load()) ShowHud();
        Sleep(kShortPauseMs);
        m_fadeStart = TimeGetTime();
        [[fallthrough]];
    case 5:
        m_changeKind = 0;
        m_substate = 0;
        m_openingFade = true;
        // The clock runs again before the running state shows: a time that
        // passes from then on counts for the game.
        Resume();
        m_state = kStateRunning;
        return true;
    case 6: {
        const uint32_t target = m_mainSlot.GetChangeTarget();
        const uint32_t end = m_mainSlot.GetEndTime();
        if (target == end || target < m_clock.currentTick) {
            JumpToEnd(end);
            if (m_autoMode.load()) m_mainSlot.PickAtRandom();
            m_jumpFlag = 1;
            ResyncScript(true);
            m_substate = 7;
        } else {
            RewindToScriptStart();
            m_clock.SetAll(BeforeTarget(target, m_clock.tickRate));
            ResyncScript(true);
            SetSuperSkip(false);
            m_substate = 4;
        }
        return true;
    }
    case 7: {
        char16_t buffer[kScriptNameChars] = {};
        if (GetNextScriptFile(this, buffer, kScriptNameChars)) {
            buffer[kScriptNameChars - 1] = 0;
            SetScriptNameText(buffer);
            DebugPrintf(u"NextScript:%s\n", buffer);
        } else {
            SetScriptNameText(u"");
        }
        m_preloadSlot.Stop();
        std::u16string name = GetScriptName();
        if (name.empty()) {
            BeginEndFade();
            return false;
        }
        if (!LoadInto(m_preloadSlot, 0, name)) {
            m_state = kStateIdle;
            return false;
        }
        m_nextChosen = 1;
        const bool unread = !IsSkipAllowed();
        const bool skipPoint = m_preloadSlot.GetChangeTarget() != m_preloadSlot.GetEndTime();
        if (unread || skipPoint) {
            m_jumpFlag = 0;
            m_preloadSlot.Update(lookAhead + 1);
            SetSuperSkip(false);
            if (!unread) m_noDraw = true;
            m_substate = 4;
        }
        return true;
    }
    default:
        m_substate = 0;
        return true;
    }
}

void FILMEngine::RewindToScriptStart() {
    const uint32_t t = m_mainSlot.GetStartFrame();
    m_clock.SetAll(t);
    m_mainSlot.Rewind(t);
    m_messageWindow->SetVisible(0);
}

void FILMEngine::ResyncScript(bool redraw) {
    const uint32_t t = m_clock.currentTick;
    m_mainSlot.Update(t + static_cast<uint32_t>(m_lookAhead));
    if (!redraw) return;
    m_mainSlot.UpdateRealtime(t);
    m_mainSlot.ReleaseSounds();
    m_mainSlot.Seek(t, 0);
}

int FILMEngine::ShowHud() {
    if (m_modulesRegistered) return 1;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (m_menuBar) {
        m_menuBar->OnResetDevice(device);
        DX9GraphicBase::RegisterModule(m_menuBar, kDrawKeyMenuBar);
    }
    m_messageWindow->OnResetDevice(device);
    DX9GraphicBase::RegisterModule(m_messageWindow, kDrawKeyMessageWindow);
    m_modulesRegistered = true;
    return 1;
}

int FILMEngine::HideHud() {
    if (m_modulesRegistered) {
        m_messageWindow->OnLostDevice();
        DX9GraphicBase::UnregisterModule(m_messageWindow);
        if (m_menuBar) {
            m_menuBar->OnLostDevice();
            DX9GraphicBase::UnregisterModule(m_menuBar);
        }
        m_modulesRegistered = false;
    }
    if (m_chapterTitleShown && m_changeKind.load() != 1) {
        if (m_chapterTitle) m_chapterTitle->HideTelop();
        m_chapterTitleShown = 0;
    }
    return 1;
}

}  // namespace FILM
