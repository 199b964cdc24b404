/*
 * One never-destroyed instance, shared by the mode driver and the engine thread. Menu and popup
 * screens come from the menu library's functions and sit in two atomic places. Each is installed
 * by closing the previous screen, initialising, storing and registering it for drawing. The base,
 * chapter-title and loading sheets are registered only after they load and are unregistered only
 * while a flag says so. The display switches act on the menu library's request flags and then
 * clear them, and every engine fact comes through Host callbacks that are checked for being set.
 */
#include "GameEngine/film/screens/ScreenServices.h"

#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "common/IMenuBase.h"
#include "platform/core/Format.h"
#include "platform/core/Thread.h"

namespace FILM {

namespace {
constexpr uint32_t kSwitchSettleMs = 500;
constexpr int kStateIdle = 0;
constexpr int kStateRunning = 1;
constexpr int kTelopPathChars = 260;
}  // namespace

ScreenServices& ScreenServices::Instance() {
    // Never destroyed: its pictures are released by CloseAll while the graphic
    // base still runs, not by static destruction after it.
    static ScreenServices* services = new ScreenServices;
    return *services;
}

// With no state callback the engine counts as idle.
int ScreenServices::EngineState() { return m_host.state ? m_host.state() : kStateIdle; }

void ScreenServices::Sleep(uint32_t ms) {
    if (m_host.sleep)
        m_host.sleep(ms);
    else
        SleepMs(ms);
}

// ---- Menu and popup places ----

int ScreenServices::Install(IMenuBase* screen, std::atomic<IMenuBase*>* place, int key) {
    // A null screen, such as a request code with no screen, yields 0 and leaves the place
    // untouched.
    if (!screen) return 0;
    // The old screen is closed first, so a place holds one screen. The new one is initialised
    // before it is stored and registered, so readers of the place never see it uninitialised.
    CloseScreen(place);
    screen->Init(DX9GraphicBase::GetDevice(), m_host.engine);
    *place = screen;
    DX9GraphicBase::RegisterModule(screen, key);
    return 1;
}

int ScreenServices::OpenSystemMenu(int mode) {
    IMenuBase* screen = nullptr;
    // If systemInit returns 0, the open fails before any screen is closed.
    if (!MenuLib().systemInit(mode, &screen)) return 0;
    return Install(screen, &m_menu, kKeyTitleMenu);
}

int ScreenServices::OpenExitView(int mode) {
    IMenuBase* screen = nullptr;
    if (!MenuLib().systemInit(mode, &screen)) return 0;
    return Install(screen, &m_popup, kKeyTitlePopup);
}

int ScreenServices::OpenGameMenu(int request) {
    IMenuBase* screen = nullptr;
    MenuLib().setSystemInit(request, &screen);
    return Install(screen, &m_menu, kKeyGameMenu);
}

int ScreenServices::OpenGamePopup(int kind) {
    IMenuBase* screen = nullptr;
    MenuLib().setSystemInit(kind, &screen);
    return Install(screen, &m_popup, kKeyGamePopup);
}

int ScreenServices::ProcessSystemMenu() {
    IMenuBase* menu = m_menu.load();
    return menu ? menu->Process() : 0;
}

int ScreenServices::ProcessExitView() {
    IMenuBase* popup = m_popup.load();
    return popup ? popup->Process() : 0;
}

int ScreenServices::MenuCloseRequested() {
    IMenuBase* menu = m_menu.load();
    return menu ? menu->GetCloseRequest() : 0;
}

int ScreenServices::MenuKeepsMusic() {
    IMenuBase* menu = m_menu.load();
    return menu ? menu->GetKeepBgm() : 0;
}

int ScreenServices::CloseScreen(std::atomic<IMenuBase*>* place) {
    // The exchange takes the screen out in one step, so two callers cannot both close it.
    IMenuBase* screen = place->exchange(nullptr);
    if (!screen) return 0;
    // The screen is unregistered before Term, so it is no longer drawn while it ends.
    DX9GraphicBase::UnregisterModule(screen);
    screen->Term();
    return 1;
}

int ScreenServices::CloseSystemMenu() { return CloseScreen(&m_menu); }
int ScreenServices::CloseExitView() { return CloseScreen(&m_popup); }

void ScreenServices::RequestQuit(int request) {
    if (IMenuBase* menu = m_menu.load()) menu->SetCloseRequest(request);
    // The quit question opens only while the engine state is running and the host supplies the
    // dialog.
    if (m_host.openReturnDialog && EngineState() == kStateRunning) m_host.openReturnDialog(9);
}

// ---- The system base picture ----

int ScreenServices::ShowBaseSheet(int key) {
    HideBaseSheet();
    const std::u16string path = m_host.setting ? m_host.setting(u"[SystemBase]") : std::u16string();
    // Registration and the shown flag follow only a successful load, so HideBaseSheet unregisters
    // only what was registered.
    if (!m_baseSheet.Load(path)) return 0;
    m_baseSheet.SetVisible(1);
    DX9GraphicBase::RegisterModule(&m_baseSheet, key);
    m_baseSheetShown = true;
    return 1;
}

void ScreenServices::HideBaseSheet() {
    if (m_baseSheetShown) DX9GraphicBase::UnregisterModule(&m_baseSheet);
    m_baseSheetShown = false;
    m_baseSheet.Unload();
}

int ScreenServices::AnimateBaseSheet(int kind, uint32_t a, int b) {
    switch (kind) {
    case kSheetFade:
        // Fade takes the arguments in reverse order: b first, then a.
        return m_baseSheet.FadeByTime(b, a);
    case kSheetReveal:
        return m_baseSheet.Reveal(a);
    case kSheetWipe:
        return m_baseSheet.Wipe(a, b);
    default:
        // Unknown kinds do nothing and return 0.
        return 0;
    }
}

// ---- Chapter title ----

void ScreenServices::ShowTelop() {
    HideTelop();
    const int story = MenuLib().getStory(m_host.engine);
    const std::u16string pattern = m_host.setting ? m_host.setting(u"[TelopFile]") : std::u16string();
    if (pattern.empty()) return;
    // The story number is formatted into the setting's pattern, cut to kTelopPathChars - 1, that
    // is 259 characters.
    const std::u16string path = FormatLimited(kTelopPathChars - 1, pattern, story);
    m_telopSheet.SetVisible(0);
    if (!m_telopSheet.Load(path)) return;
    // The sheet is loaded hidden; UpdateTelopFades makes it visible inside its fade-in window.
    m_telopSheet.SetVisible(0);
    DX9GraphicBase::RegisterModule(&m_telopSheet, kKeyTelop);
    m_telopShown = true;
}

void ScreenServices::HideTelop() {
    if (m_telopShown) DX9GraphicBase::UnregisterModule(&m_telopSheet);
    m_telopShown = false;
    m_telopSheet.SetVisible(0);
    m_telopSheet.Unload();
}

void ScreenServices::UpdateTelopFades(uint32_t t) {
    if (!m_telopShown || !m_host.settingInt) return;
    // The settings are read on every call. Absent keys give 0, so both windows are empty and
    // nothing changes.
    const auto inStart = uint32_t(m_host.settingInt(u"[InStart]", 0));
    const auto inEnd = uint32_t(m_host.settingInt(u"[InEnd]", 0));
    const auto outStart = uint32_t(m_host.settingInt(u"[OutStart]", 0));
    const auto outEnd = uint32_t(m_host.settingInt(u"[OutEnd]", 0));
    const auto feed = uint32_t(m_host.settingInt(u"[FeedTime]", 0));
    // Each window excludes its start and includes its end, and fade-in wins where they overlap.
    // Example: InStart 10, InEnd 40 and t 25 fade in by 15 frames of FeedTime.
    if (inStart < t && t <= inEnd) {
        m_telopSheet.SetVisible(1);
        m_telopSheet.FadeByFrames(1, t - inStart, feed);
    } else if (outStart < t && t <= outEnd) {
        // The title is hidden once the fade-out reports that it has finished.
        if (m_telopSheet.FadeByFrames(0, t - outStart, feed)) m_telopSheet.SetVisible(0);
    }
}

// ---- Loading picture ----

void ScreenServices::ShowLoadingScreen() {
    // Nothing happens unless a start request is pending.
    if (!m_host.startRequest || m_host.startRequest() == -1) return;
    std::lock_guard<std::mutex> lock(m_loadingLock);
    // The flag is set even when the picture is already up, so the main thread's next step keeps
    // it.
    if (m_host.setLoadingRequested) m_host.setLoadingRequested(true);
    if (m_loadingShown) return;
    const std::u16string path = m_host.setting ? m_host.setting(u"[PopupFile]") : std::u16string();
    if (!m_loadingSheet.Load(path)) return;
    DX9GraphicBase::RegisterModule(&m_loadingSheet, kKeyGamePopup);
    m_loadingShown = true;
}

int ScreenServices::RenderLoadingScreen() {
    bool loading;
    {
        std::lock_guard<std::mutex> lock(m_loadingLock);
        loading = m_host.loadingRequested && m_host.loadingRequested();
        // The decision and the removal happen under the same lock as ShowLoadingScreen.
        if (!loading && m_loadingShown) {
            DX9GraphicBase::UnregisterModule(&m_loadingSheet);
            m_loadingSheet.Unload();
            m_loadingShown = false;
        }
    }
    // The frame is rendered after the lock is released, so a concurrent ShowLoadingScreen is not
    // held for a whole frame.
    if (loading) DX9GraphicBase::RenderFrame();
    return 1;
}

// ---- Display switches ----

void ScreenServices::ApplyFullScreenRequest() {
    if (!MenuLib().getFullFlag()) return;
    if (m_sounds) {
        // Sound is paused across the mode change and resumed at the end.
        m_sounds->PauseBgm();
        m_sounds->PauseSe();
    }
    // This toggles the mode: full screen goes to window (0), and window goes to full screen (1).
    DX9GraphicBase::ChangeWindowMode(DX9GraphicBase::IsFullScreen() == 1 ? 0 : 1);
    const bool idle = EngineState() == kStateIdle;
    // Only a non-idle engine is laid out again.
    if (!idle && m_host.relayout) m_host.relayout();
    // The menu library's display flag asks for objects to be released on the
    // thread that drops them instead of the deferred-release thread, in full
    // screen on one desktop system version only; this platform never reports
    // that version (IsVistaOrLater answers false), so the flag stays 0 and every
    // dropped object goes to the deferred-release thread.
    MenuLib().setVistaDisplay(0);
    // The flag is cleared after the switch, so the request is acted on once.
    MenuLib().setFullFlag(0);
    // The 500 ms settle wait applies only when idle.
    if (idle) Sleep(kSwitchSettleMs);
    if (m_sounds) {
        m_sounds->ResumeBgm();
        m_sounds->ResumeSe();
    }
}

void ScreenServices::ApplyWideRequest() {
    if (!MenuLib().getWideFlag()) return;
    DX9GraphicBase::ToggleDisplayType();
    if (EngineState() != kStateIdle && m_host.relayout) m_host.relayout();
    MenuLib().setWideFlag(0);
}

void ScreenServices::CloseAll() {
    CloseSystemMenu();
    CloseExitView();
    HideBaseSheet();
    HideTelop();
    {
        // This runs under the loading lock because the main thread's step may be deciding about
        // the same picture.
        std::lock_guard<std::mutex> lock(m_loadingLock);
        if (m_loadingShown) DX9GraphicBase::UnregisterModule(&m_loadingSheet);
        m_loadingShown = false;
        m_loadingSheet.Unload();
    }
}

}  // namespace FILM
