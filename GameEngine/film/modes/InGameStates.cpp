/*
 * Runs the engine thread's passes for the in-game menu (state 3), popups (state 5 and over a menu)
 * and the window/full-screen switch (state 6) as step machines. Each call reads a step kept in the
 * engine (the substate, or the popup step for PopupPass), does one piece of work, stores the next
 * step and usually renders a frame. All fades share one sprite and render module, which are
 * created on first use and timed from m_fadeStart. So BeginFade must run on the step before the
 * first FadeStep of each fade.
 */
#include "GameEngine/film/modes/InGameStates.h"

#include "GameEngine/film/modes/IModeEngine.h"
#include "GameEngine/film/screens/CommentDialog.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/PanelryExports.h"
#include "platform/core/Clock.h"

namespace FILM {

namespace {
// State numbers passed to SetState; MenuTick compares GetState with kStateMenu to learn whether a
// popup answer ended the run.
constexpr int kStateIdle = 0;
constexpr int kStateRunning = 1;
constexpr int kStateMenu = 3;
constexpr uint32_t kTelopDelayMs = 100;
}  // namespace

InGameStates::InGameStates(IGameControl* game, ScreenServices* screens, EngineSounds* sounds,
                           CommentDialog* comments)
    : m_game(game), m_screens(screens), m_sounds(sounds), m_comments(comments) {}

// The graphic base holds the address of m_fadeModule, so it is unregistered before the member is
// destroyed, and only if it was registered.
InGameStates::~InGameStates() {
    if (m_fadeRegistered) DX9GraphicBase::UnregisterModule(&m_fadeModule);
}

void InGameStates::RenderFrame() { DX9GraphicBase::RenderFrame(); }

void InGameStates::BeginFade() { m_fadeStart = TimeGetTime(); }

// Creates and registers on the first fade, and again after CloseOpenMenus has destroyed and
// unregistered them.
void InGameStates::EnsureFade() {
    if (!m_fade.IsCreated()) m_fade.Create();
    if (!m_fadeRegistered) {
        DX9GraphicBase::RegisterModule(&m_fadeModule, kKeyFade);
        m_fadeRegistered = true;
    }
}

// Sets the fade for the time since the last BeginFade, spread over ms. Only the pass that
// completes it adds one to *step, so until then the caller repeats the same step; MenuTick's step
// 1 becomes 2 only when the fade-out ends.
bool InGameStates::FadeStep(bool out, int* step, uint32_t ms, bool white) {
    EnsureFade();
    const bool done = m_fade.Set(out, ElapsedMs(TimeGetTime(), m_fadeStart), ms, white);
    if (done) ++*step;
    RenderFrame();
    return done;
}

// Called before the running state is set again, so that the game's clock runs
// by the time anyone sees that state.
void InGameStates::ResumeUnlessUserPaused() {
    if (!m_game->IsUserPaused()) m_game->Resume();
}

// ---- State 3: an in-game menu ----

bool InGameStates::MenuTick() {
    int step = m_game->GetSubstate();
    const int request = m_game->GetMenuRequest();
    // Steps 0-1 fade out, 2-3 open a screen and fade in, 4 runs it, 5-6 fade out and close it, 7-8
    // fade back into the game, 9 leaves the game, 10 and above run a popup over the screen.
    switch (step) {
    case 0:
        BeginFade();
        m_game->UnregisterMainSlot();
        m_game->HideHud();
        step = 1;
        break;
    case 1:
        if (request == REQ_LEAVE_GAME)
            step = 6;
        else
            FadeStep(true, &step, kFadeMs, true);
        break;
    case 2:
        if (!m_screens->OpenGameMenu(request)) {
            // A request without a screen goes back to the game.
            m_game->SetMenuRequest(REQ_NONE);
            step = 6;
            break;
        }
        if (m_sounds) m_sounds->PlaySystemBgm(m_game->GetMenuMusicName());
        BeginFade();
        step = 3;
        break;
    case 3:
        FadeStep(false, &step, kFadeMs, true);
        break;
    case 4:
        // Only a result of 0 moves on; otherwise step 4 repeats, rendering and sleeping each pass.
        if (m_screens->ProcessSystemMenu() == 0) {
            if (m_screens->MenuCloseRequested()) {
                // A close request becomes the quit popup and the menu library's error flag the
                // REQ_SOMCON popup; both reach the popup steps through step 10.
                m_game->SetPopupKind(REQ_QUIT);
                step = 10;
            } else if (MenuLib().getErrorFlag()) {
                m_game->SetPopupKind(REQ_SOMCON);
                step = 10;
            } else {
                BeginFade();
                step = 5;
            }
        }
        RenderFrame();
        m_game->Sleep(kScreenPassSleepMs);
        break;
    case 5: {
        // Black when the run ends (leaving the game, or an end of game pending); white when the
        // game comes back.
        const bool black = request == REQ_LEAVE_GAME || m_game->IsEndOfGamePending();
        FadeStep(true, &step, kFadeMs, !black);
        break;
    }
    case 6:
        if (request == REQ_LEAVE_GAME) {
            m_game->SetSystemBool(u"FLAG_LOGO", 1);
            BeginFade();
            step = 9;
            if (m_sounds) m_sounds->StopSystemBgm();
            // The screen stays in its place until the run ends.
            break;
        }
        // The system music plays on only when the request names another screen, which step 2 then
        // opens.
        if ((request == REQ_NONE || m_screens->MenuCloseRequested()) && m_sounds) m_sounds->StopSystemBgm();
        m_screens->CloseSystemMenu();
        if (request != REQ_NONE) {
            step = 2;
        } else if (m_game->IsEndOfGamePending()) {
            m_game->SetSystemBool(u"FLAG_LOGO", 1);
            m_game->SetSubstate(0);
            m_game->SetState(kStateIdle);
            m_game->UnregisterMainSlot();
            m_fade.Hide();
            return true;
        } else {
            step = 7;
        }
        break;
    case 7:
        BeginFade();
        m_game->RegisterMainSlot();
        m_game->ShowHud();
        step = 8;
        break;
    case 8:
        // On completion FadeStep has moved step to 9, but the substate is reset to 0 and the state
        // set to running, so that 9 is never stored.
        if (FadeStep(false, &step, kFadeMs, true)) {
            m_game->SetSubstate(0);
            ResumeUnlessUserPaused();
            m_game->SetState(kStateRunning);
            return true;
        }
        break;
    case 9:
        m_screens->ShowLoadingScreen();
        m_game->SetSubstate(0);
        m_game->SetState(kStateIdle);
        return true;
    case 10:
        if (m_sounds) m_sounds->StopSystemBgm();
        m_game->SetPopupStep(0);
        step = 11;
        break;
    default: {
        // A popup over the open screen (the quit question, the device notice),
        // or the route-end popup in front of the save screen.
        const bool routeEnd = m_game->GetPopupFromMenu() != 0;
        // True while the popup runs, so the substate stays at 11 until PopupPass returns false.
        if (PopupPass(routeEnd)) break;
        m_game->SetPopupFromMenu(0);
        // The quit question was answered yes over the menu: the run ends.
        if (m_game->GetState() != kStateMenu) return true;
        if (!routeEnd) m_screens->RequestQuit(0);
        if (request == REQ_CONFIG) MenuLib().resetError(0);
        // After the route-end popup a save request reopens the save screen at step 2; every other
        // case resumes the open screen at step 4.
        step = routeEnd && request == REQ_SAVE ? 2 : 4;
        break;
    }
    }
    m_game->SetSubstate(step);
    return true;
}

// ---- State 5 and popups over a menu ----

bool InGameStates::PopupTick() { return PopupPass(true); }

// Returns true while the popup still runs and false once it has ended. inGame hides the HUD on
// entry and, when the popup closes at step 7, restores the HUD and sets the running state.
bool InGameStates::PopupPass(bool inGame) {
    auto& s = *m_screens;
    const int kind = m_game->GetPopupKind();
    switch (m_game->GetPopupStep()) {
    case 0:
        s.ShowBaseSheet(kKeyGamePopup);
        m_game->SetPopupStep(1);
        break;
    case 1:
        if (inGame) m_game->HideHud();
        m_game->SetPopupStep(2);
        break;
    case 2:
        // A base picture that did not load has nothing to reveal.
        if (s.AnimateBaseSheet(kSheetReveal, kPopupRevealMs, 0) || !s.GetBaseSheet().IsLoaded())
            m_game->SetPopupStep(3);
        RenderFrame();
        break;
    case 3:
        s.OpenGamePopup(kind);
        s.HideBaseSheet();
        m_game->SetPopupStep(4);
        break;
    case 4:
        if (s.ProcessExitView() == 0) m_game->SetPopupStep(5);
        RenderFrame();
        m_game->Sleep(kScreenPassSleepMs);
        break;
    case 5:
        // The answer is taken from the menu request: step 8 fades to black and ends the run, step
        // 10 fades to white for a save, and step 6 removes the sheet and goes back.
        switch (m_game->GetMenuRequest()) {
        case REQ_NONE:
            if (m_game->IsEndOfGamePending()) {
                m_game->SetSystemBool(u"FLAG_LOGO", 1);
                BeginFade();
                m_game->SetPopupStep(8);
            } else {
                m_game->SetPopupStep(6);
            }
            break;
        case REQ_TITLE:
            if (MenuLib().getResFlag()) {
                m_game->SetSystemBool(u"FLAG_LOGO", 1);
                BeginFade();
                m_game->SetPopupStep(8);
                MenuLib().resetFlag();
            } else {
                m_game->SetPopupStep(6);
            }
            break;
        case REQ_SAVE:
            // Over a menu, a save answer only clears the result flag and closes the popup.
            if (inGame) {
                BeginFade();
                m_game->SetPopupStep(10);
            } else {
                MenuLib().resetFlag();
                m_game->SetPopupStep(6);
            }
            break;
        case REQ_QUIT:
            if (MenuLib().getResFlag()) {
                BeginFade();
                m_game->SetPopupStep(8);
            } else {
                m_game->SetPopupStep(6);
            }
            break;
        default:
            MenuLib().resetFlag();
            m_game->SetPopupStep(6);
            break;
        }
        s.ShowBaseSheet(kKeyGamePopup);
        s.CloseExitView();
        break;
    case 6:
        if (s.AnimateBaseSheet(kSheetFade, kFadeMs, 0) || !s.GetBaseSheet().IsLoaded()) {
            s.HideBaseSheet();
            m_game->SetPopupStep(7);
        }
        RenderFrame();
        break;
    case 7: {
        m_game->SetPopupStep(0);
        if (inGame) {
            if (kind == REQ_SAVEFEEL) m_game->RegisterMainSlot();
            m_game->ShowHud();
            ResumeUnlessUserPaused();
            m_game->SetState(kStateRunning);
        }
        // After each popup close outside script-list mode, the chapter title check runs; a nonzero
        // result is stored and shown as a telop after kTelopDelayMs.
        if (!m_game->GetScriptListMode()) {
            const int shown = MenuLib().checkScriptNo(m_game->Engine());
            m_game->SetChapterTitleShown(shown);
            if (shown) {
                m_game->Sleep(kTelopDelayMs);
                s.ShowTelop();
            }
        }
        return false;
    }
    case 8: {
        int step = 8;
        // Moves from 8 to 9 only when the black fade completes; the popup step is stored on every
        // pass.
        FadeStep(true, &step, kFadeMs, false);
        m_game->SetPopupStep(step);
        break;
    }
    case 9:
        m_game->SetPopupStep(0);
        s.HideBaseSheet();
        // Over the game the run ends here, and true tells PopupTick's caller the popup has not
        // handed control back.
        if (inGame) {
            m_game->SetState(kStateIdle);
            m_game->UnregisterMainSlot();
            return true;
        }
        if (m_game->GetMenuRequest() == REQ_QUIT) {
            m_game->SetState(kStateIdle);
            m_game->UnregisterMainSlot();
        }
        return false;
    case 10: {
        int step = 10;
        // On completion the step becomes 11, and the default case ends the popup.
        FadeStep(true, &step, kFadeMs, true);
        m_game->SetPopupStep(step);
        break;
    }
    default:
        m_game->SetPopupStep(0);
        s.HideBaseSheet();
        return false;
    }
    return true;
}

// ---- State 6: the switch between window and full screen ----

bool InGameStates::ScreenSwitchTick() {
    // Steps 0-2 cover the game with the base sheet, 3-4 request the display switch and wait for
    // it, 5 wipes the sheet away, and 6 returns to running.
    int step = m_game->GetSubstate();
    auto& s = *m_screens;
    switch (step) {
    case 0:
        s.ShowBaseSheet(kKeyScreenSwitchBase);
        step = 1;
        break;
    case 1:
        m_game->HideHud();
        step = 2;
        break;
    case 2:
        if (s.AnimateBaseSheet(kSheetWipe, kFadeMs, 1) || !s.GetBaseSheet().IsLoaded()) step = 3;
        RenderFrame();
        break;
    case 3:
        m_switchFullScreen = DX9GraphicBase::IsFullScreen() == 1;
        m_switchStart = TimeGetTime();
        MenuLib().setFullFlag(1);
        step = 4;
        break;
    case 4:
        // A flip is followed by a kSwitchSettleMs sleep; otherwise the pass polls each millisecond
        // until kSwitchGiveUpMs have passed since step 3.
        if ((DX9GraphicBase::IsFullScreen() == 1) != m_switchFullScreen) {
            step = 5;
            m_game->Sleep(kSwitchSettleMs);
        } else if (ElapsedMs(TimeGetTime(), m_switchStart) >= kSwitchGiveUpMs) {
            // The main thread could not switch: withdraw the request and go on.
            MenuLib().setFullFlag(0);
            step = 5;
        } else {
            m_game->Sleep(1);
        }
        break;
    case 5:
        if (s.AnimateBaseSheet(kSheetWipe, kFadeMs, 0) || !s.GetBaseSheet().IsLoaded()) {
            s.HideBaseSheet();
            step = 6;
        }
        RenderFrame();
        break;
    default:
        m_game->ShowHud();
        m_game->SetSubstate(0);
        ResumeUnlessUserPaused();
        m_game->SetState(kStateRunning);
        return true;
    }
    m_game->SetSubstate(step);
    return true;
}

// ---- Entries ----

int InGameStates::OpenCommentDialog(const char16_t* oldComment) {
    // A null comment is passed as an empty view, because a string_view cannot be built from a null
    // pointer.
    if (!m_comments) return 0;
    return m_comments->Open(oldComment ? std::u16string_view(oldComment) : std::u16string_view());
}

// Resets the fade flag after unregistering, so the next fade rebuilds the sprite through
// EnsureFade. Clearing the popup step makes the next popup start at step 0.
void InGameStates::CloseOpenMenus() {
    m_screens->CloseSystemMenu();
    m_screens->CloseExitView();
    m_screens->HideBaseSheet();
    m_screens->HideTelop();
    if (m_fadeRegistered) DX9GraphicBase::UnregisterModule(&m_fadeModule);
    m_fadeRegistered = false;
    m_fade.Destroy();
    m_game->SetPopupStep(0);
    m_game->SetPopupFromMenu(0);
}

}  // namespace FILM
