/*
 * Runs the main thread one pass at a time: Step looks at m_mode and calls the matching mode
 * function (StartSequence, GameMode, TitleMode, MenuMode or ExitDialogMode). Each mode function
 * does one sub-step, moves its step counter (m_modeStep, m_logoStep or m_popupStep) and returns
 * the mode for the next pass. Fades, the logo hold and the logo movie all share one timer,
 * m_fadeStart and m_fadeRunning; a phase that ends must clear m_fadeRunning so the next phase
 * starts at zero. Init must come before any Step, and Exit undoes whatever Init and the last run
 * left behind.
 */
#include "GameEngine/film/modes/ExecModule.h"

#include "GameEngine/film/modes/IModeEngine.h"
#include "GameEngine/film/objects/TickRate.h"
#include "GameEngine/film/screens/EngineSounds.h"
#include "GameEngine/film/screens/MenuLibrary.h"
#include "GameEngine/film/screens/ScreenServices.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/window/MessageRegistry.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "platform/core/Clock.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Format.h"
#include "platform/core/Thread.h"
#include "platform/core/WorkProgress.h"
#include "platform/window/MessageCodes.h"
#include "platform/window/WindowSystem.h"

namespace FILM {

namespace {
// Durations in milliseconds. kMusicFadeLevel is the title music level that Fade reaches when its
// elapsed time equals its length.
constexpr uint32_t kQuitFadeMs = 750;
constexpr uint32_t kLogoFadeMs = 1000;
constexpr uint32_t kLogoHoldMs = 4000;
constexpr uint32_t kLongFadeMs = 1000;
constexpr uint32_t kShortFadeMs = 500;
constexpr uint32_t kSwitchPauseMs = 500;
constexpr float kMusicFadeLevel = -30.0f;
constexpr size_t kErrorChars = 260;
constexpr size_t kEndFlagChars = 128;

// The default settings reader. The second argument is "ending list" only for the "[EndingList]"
// key and "start" for any other key. On failure it returns false and leaves bytes untouched.
bool ReadFileOfSetting(const char16_t* key, std::string* bytes) {
    std::vector<uint8_t> data;
    const std::u16string_view what = std::u16string_view(key) == u"[EndingList]" ? u"ending list" : u"start";
    if (!ReadOptionalGameSettingsFile(key, what, kMaxWholeFileBytes, &data)) return false;
    bytes->assign(data.begin(), data.end());
    return true;
}

// These next modes send MenuMode to the popup sub-step (8) instead of a fade-out, and keep its
// popup sub-step running.
bool IsPopupMode(int mode) { return mode == -1 || mode == 7 || mode == 8; }
}  // namespace

ExecModule& ExecModule::Instance() {
    // Never destroyed: its pictures and movie views go at Exit and at the end of
    // each use, not in static destruction after the graphic base.
    static ExecModule* module = new ExecModule;
    return *module;
}

// Passes an empty Host through SetHost, so every member starts with the program's default.
ExecModule::ExecModule() { SetHost(Host{}); }

void ExecModule::Attach(IModeEngine* engine, ScreenServices* screens, EngineSounds* sounds) {
    m_engine = engine;
    m_screens = screens;
    m_sounds = sounds;
}

// Any member left empty gets the program's default, so a caller can replace only some of them. A
// later call replaces the whole set, so any member it leaves out goes back to its default.
void ExecModule::SetHost(Host host) {
    if (!host.readSettingsFile) host.readSettingsFile = &ReadFileOfSetting;
    if (!host.setSubtitle) host.setSubtitle = [] {};
    // The bases report success as a nonzero result; zero means failure, with text in e.
    if (!host.initSound)
        host.initSound = [](char16_t* e, size_t n) { return DX8SoundBase::Initialize(e, n) != 0; };
    if (!host.initGraphics)
        host.initGraphics = [](char16_t* e, size_t n) { return DX9GraphicBase::Initialize(e, n) != 0; };
    if (!host.terminateBases)
        host.terminateBases = [] {
            DX9GraphicBase::Terminate();
            DX8SoundBase::Terminate();
        };
    if (!host.sleep) host.sleep = [](uint32_t ms) { SleepMs(ms); };
    m_host = std::move(host);
}

void ExecModule::Sleep(uint32_t ms) { m_host.sleep(ms); }

void ExecModule::RenderFrame() { DX9GraphicBase::RenderFrame(); }

// Asks the menu library which mode follows mode, given the engine interface; m_engine must be
// attached.
int ExecModule::NextMode(int mode) { return MenuLib().getNextMode(mode, m_engine->Engine()); }

// ---- Start and end ----

bool ExecModule::Init() {
    // A failing step returns false without undoing the earlier ones. Exit checks m_registered and
    // m_engineCreated so that it undoes only what was actually done. Sound comes up before
    // graphics, so a sound error stops before graphics is tried.
    m_quitRequested = false;
    if (!RegisterMessageHandlers(this, {wnd::WM_CLOSE, wnd::WM_MOVE})) return false;
    m_registered = true;
    // Zero-filled, so the text stays terminated even when a failing base writes nothing into it.
    char16_t error[kErrorChars] = {};
    if (!m_host.initSound(error, kErrorChars)) {
        ShowFormattedMessageBox(u"ExeModule", u"SoundBase initialisation error \n %s.", std::u16string(error));
        return false;
    }
    if (!m_host.initGraphics(error, kErrorChars)) {
        ShowFormattedMessageBox(u"ExeModule", u"GraphicBase initialisation error \n %s.", std::u16string(error));
        return false;
    }
    KeyAccelerator::RegisterList(this, {kKeyAltEnter, kKeyEsc});
    KeyAccelerator::Register(this, kKeyCtrlQ);
    // With no engine attached, no engine is created and Exit will not release one.
    if (m_engine) {
        m_engine->CreateEngine();
        m_engineCreated = true;
    }
    return true;
}

void ExecModule::Exit() {
    // Whatever a run ended in the middle of goes before the bases stop.
    ClearTitleBackground();
    DX9GraphicBase::UnregisterModule(&m_logoSheet);
    DX9GraphicBase::UnregisterModule(&m_logoMovie);
    m_logoSheet.Unload();
    m_logoMovie.Unload();
    if (m_fadeModuleRegistered) DX9GraphicBase::UnregisterModule(this);
    m_fadeModuleRegistered = false;
    m_fade.Destroy();
    // The engine is released only when Init created it.
    if (m_engineCreated && m_engine) m_engine->ReleaseEngine();
    m_engineCreated = false;
    NoteProgress();
    EndStepBegins();
    KeyAccelerator::UnregisterList(this, {kKeyAltEnter, kKeyEsc, kKeyCtrlQ});
    if (m_registered) UnregisterMessageHandlers(this, {wnd::WM_CLOSE, wnd::WM_MOVE});
    m_registered = false;
    // The bases stop last, after every picture, movie and the fade have left the draw list and
    // been unloaded.
    m_host.terminateBases();
}

// Puts the machine back to mode 0 with every step at 0, so the next Step begins the start
// sequence. Clearing m_settingsRead makes that sequence read the start settings again.
void ExecModule::Start() {
    m_titleBackgroundShown = false;
    // A start settings file that is missing leaves every name empty and every
    // flag off, whatever an earlier start of the module had read.
    m_start = StartSettings();
    m_settingsRead = false;
    m_afterReplay = 0;
    m_mode = 0;
    m_modeStep = m_popupStep = m_logoStep = 0;
    m_fadeRunning = false;
}

// Only the list of endings is emptied; the other fields of m_endings are kept.
void ExecModule::Stop() { m_endings.endings.clear(); }

// ---- Window messages and keys ----

wnd::LResult ExecModule::OnMessage(wnd::Handle, uint32_t message, wnd::WParam, wnd::LParam) {
    // A move can put the window on another adapter; when CheckAdapterChange reports a change, the
    // graphic base switches to the new adapter.
    if (message == wnd::WM_MOVE) {
        if (DX9GraphicBase::CheckAdapterChange()) DX9GraphicBase::SwitchAdapter();
        return 1;
    }
    // In mode 0 and mode -1 the close button does nothing.
    if (message == wnd::WM_CLOSE) {
        // The window never closes directly: the quit question asks first.
        if (m_mode >= 1 && m_screens) m_screens->RequestQuit(1);
        return 0;
    }
    return 1;
}

// The music is paused during the window mode change and for 500 ms after it.
void ExecModule::SwitchWindowMode(int mode) {
    if (m_sounds) m_sounds->PauseBgm();
    DX9GraphicBase::ChangeWindowMode(mode);
    Sleep(kSwitchPauseMs);
    if (m_sounds) m_sounds->ResumeBgm();
}

// Ctrl+Q works like the close button. In mode 1 the full-screen switches go to the engine thread
// as key messages; in every other mode they are done here.
void ExecModule::OnKey(uint32_t keyCode) {
    switch (keyCode) {
    case kKeyCtrlQ:
        if (m_mode >= 1 && m_screens) m_screens->RequestQuit(1);
        return;
    case kKeyAltEnter:
        if (m_mode == 1) {
            if (m_engine) m_engine->PostKeyMessage(kMsgFullScreen);
        } else if (DX9GraphicBase::CanToggleFullScreen()) {
            // When IsFullScreen is 1 this switches to windowed (0); for any other value it
            // switches to full screen (1).
            SwitchWindowMode(DX9GraphicBase::IsFullScreen() == 1 ? 0 : 1);
        }
        return;
    case kKeyEsc:
        // Esc only leaves full screen; in a window it does nothing.
        if (DX9GraphicBase::IsFullScreen() != 1) return;
        if (m_mode == 1) {
            if (m_engine) m_engine->PostKeyMessage(kMsgLeaveFullScreen);
        } else {
            SwitchWindowMode(0);
        }
        return;
    default:
        return;
    }
}

// ---- The fade ----

uint32_t ExecModule::FadeElapsed() {
    // The first call after m_fadeRunning was cleared stamps the start time and returns 0. Later
    // calls return the time since that stamp.
    const uint32_t now = TimeGetTime();
    if (!m_fadeRunning) {
        m_fadeRunning = true;
        m_fadeStart = now;
    }
    return ElapsedMs(now, m_fadeStart);
}

// The sprite gets the elapsed time and the total length and reports when it is done; then the
// timer is cleared for the next phase. During a fade toward mode -1 or 1 with the title background
// up, the music level follows the elapsed time. Example: ms 1000 and elapsed 500 gives 500 * -30 /
// 1000 = -15.
bool ExecModule::Fade(bool out, uint32_t ms, int nextMode, bool white) {
    const uint32_t elapsed = FadeElapsed();
    if (m_fade.Set(out, elapsed, ms, white)) {
        m_fadeRunning = false;
        return true;
    }
    if ((nextMode == -1 || nextMode == 1) && m_titleBackgroundShown && m_sounds)
        m_sounds->SetSystemBgmFade(float(elapsed) * kMusicFadeLevel / float(ms));
    return false;
}

// After a device reset the fade sprite is placed again.
int32_t ExecModule::OnResetDevice(IGfxDevice*) {
    m_fade.Place();
    return 1;
}

int32_t ExecModule::Render() {
    m_fade.Draw();
    return 1;
}

// ---- Step ----

bool ExecModule::Step() {
    switch (m_mode) {
    case -1:
        // m_fromGame 1 makes the title fade in from white over 500 ms; m_fromGame 0 (after the
        // start sequence or the game) fades in from black over 1000 ms.
        m_fromGame = 1;
        m_mode = ExitDialogMode(m_mode);
        if (MenuLib().getResFlag()) m_quitRequested = true;
        break;
    case 0:
        // True only on the pass that loads the title background. The start settings then choose
        // between the game (with its start script) and the title.
        if (StartSequence()) {
            if (m_start.startInGame) {
                m_mode = 1;
                m_engine->SetScriptName(m_start.startScript);
            } else {
                m_mode = 2;
            }
            m_fromGame = 0;
        }
        break;
    case 1: {
        // Once the background is cleared, this call returns false at once, so only the first game
        // pass does any work here.
        ClearTitleBackground();
        m_mode = GameMode();
        // GameMode ends with m_modeStep at 0. The loop below therefore goes through StartSequence
        // steps 0, 1 and 2: the fade is made again, the settings are already read, the logo is
        // skipped because of its flag, and the background loads. That is three calls with no frame
        // drawn.
        if (m_mode != -1 && m_mode != 1) {
            // Back to the title side: the background is built again (the logo is
            // skipped, the engine set its flag before it left the game).
            while (!StartSequence()) {
            }
            m_fromGame = 0;
        }
        break;
    }
    case 2:
        m_mode = TitleMode(m_fromGame);
        if (m_mode == 1) m_engine->SetScriptName(m_start.startScript);
        if (MenuLib().getResFlag()) m_quitRequested = true;
        // The moving background's time is elapsed ms * rate / 1000, with rate 24 when the tick
        // rate is 0. Example: 2500 ms at 24 gives frame 60. The 64-bit product keeps long runs
        // from overflowing.
        if (m_backgroundIsMovie) {
            const uint32_t rate = GetTickRate() ? GetTickRate() : 24;
            m_backgroundMovie.SetTime(
                static_cast<uint32_t>(uint64_t(ElapsedMs(TimeGetTime(), m_backgroundStart)) * rate / 1000));
        }
        break;
    default:
        m_fromGame = 1;
        m_mode = MenuMode(m_mode);
        if (MenuLib().getResFlag()) m_quitRequested = true;
        if (m_engine->GetReplayMode()) m_engine->SetScriptName(m_start.startScript);
        break;
    }
    // A quit request, from any mode, ends the run here: QuitNow tears down the current mode and
    // Step returns false.
    if (m_quitRequested) {
        QuitNow();
        return false;
    }
    // Each pass that goes on applies any waiting full-screen and wide requests and draws the
    // loading screen.
    if (m_screens) {
        m_screens->ApplyFullScreenRequest();
        m_screens->ApplyWideRequest();
        m_screens->RenderLoadingScreen();
    }
    return true;
}

// Outside the game, and only when the fade sprite exists, the screen fades out over 750 ms with a
// frame drawn at every step, plus one more frame once it is done. In the game, the engine thread
// is told to stop instead, and this call waits for it to end.
void ExecModule::QuitNow() {
    if (m_mode != 1) {
        m_fadeRunning = false;
        if (m_fade.IsCreated()) {
            while (!Fade(true, kQuitFadeMs, -1, false)) RenderFrame();
            RenderFrame();
        }
    }
    if (m_mode == 0) {
        DX9GraphicBase::UnregisterModule(&m_logoSheet);
        m_logoSheet.Unload();
    } else if (m_mode == 1) {
        m_engine->PostStop();
        while (!m_engine->WaitStopped()) {
            // The engine thread may be waiting in a send to this thread.
            wnd::ServiceSentMessages();
        }
    }
    // The popup and the title-side menus close their menu and exit views.
    if (m_mode == -1 || m_mode > 1) {
        if (m_screens) {
            m_screens->CloseSystemMenu();
            m_screens->CloseExitView();
        }
    }
    ClearTitleBackground();
}

// ---- Start sequence: logo and title background ----

bool ExecModule::StartSequence() {
    // Returns false while the background is up, so a caller that wants the sequence again must
    // clear the background first, as mode 1 does.
    if (m_titleBackgroundShown) return false;
    switch (m_modeStep) {
    // The fade is created once and registered at draw key 10000 (the background uses 0). The
    // settings are read here only once per Start, and the result is not checked.
    case 0:
        if (!m_fade.IsCreated()) m_fade.Create();
        m_fade.Place();
        if (!m_fadeModuleRegistered) {
            DX9GraphicBase::RegisterModule(this, kDrawKeyFade);
            m_fadeModuleRegistered = true;
        }
        ReadStartScriptIni();
        m_modeStep = 1;
        return false;
    // Stays at step 1 until the logo function sets m_modeStep to 2.
    case 1:
        if (m_start.logoIsMovie)
            PlayLogoMovie();
        else
            PlayLogoPicture();
        return false;
    default:
        LoadTitleBackground();
        m_titleBackgroundShown = true;
        m_fadeRunning = false;
        m_modeStep = 0;
        return true;
    }
}

// With ending backgrounds off, the base picture is loaded. With them on, a name from
// SelectEndingPicture that contains ".png" (a case-sensitive match) is loaded as a picture, with a
// fallback to the base picture when that load fails. Any other non-empty name is tried as a movie.
// An empty name, or a movie that fails to load, falls back to the base picture.
void ExecModule::LoadTitleBackground() {
    m_backgroundIsMovie = false;
    std::u16string name = m_start.endingBackground ? SelectEndingPicture() : m_start.baseFile;
    if (name.find(u".png") != std::u16string::npos || !m_start.endingBackground) {
        if (!m_backgroundSheet.Load(name) && name != m_start.baseFile) m_backgroundSheet.Load(m_start.baseFile);
        DX9GraphicBase::RegisterModule(&m_backgroundSheet, kDrawKeyBackground);
        return;
    }
    if (!name.empty() && m_backgroundMovie.Load(name, 1)) {
        m_backgroundIsMovie = true;
        m_backgroundStart = TimeGetTime();
        DX9GraphicBase::RegisterModule(&m_backgroundMovie, kDrawKeyBackground);
        return;
    }
    m_backgroundSheet.Load(m_start.baseFile);
    DX9GraphicBase::RegisterModule(&m_backgroundSheet, kDrawKeyBackground);
}

// Also takes the fade sprite out of the draw list and destroys it, so StartSequence step 0 must
// make it again. Returns false, doing nothing, when no background is up.
bool ExecModule::ClearTitleBackground() {
    if (!m_titleBackgroundShown) return false;
    if (m_backgroundIsMovie) {
        DX9GraphicBase::UnregisterModule(&m_backgroundMovie);
        m_backgroundMovie.Unload();
    } else {
        DX9GraphicBase::UnregisterModule(&m_backgroundSheet);
        m_backgroundSheet.Unload();
    }
    m_backgroundIsMovie = false;
    if (m_fadeModuleRegistered) DX9GraphicBase::UnregisterModule(this);
    m_fadeModuleRegistered = false;
    m_fade.Destroy();
    m_titleBackgroundShown = false;
    m_fadeRunning = false;
    return true;
}

// Skipped entirely while FLAG_LOGO is set. Otherwise: load and register the picture, fade in over
// 1000 ms, hold, fade out over 1000 ms, then unregister and set the flag. A picture that failed to
// load skips the hold but still gets both fades.
void ExecModule::PlayLogoPicture() {
    if (m_engine->GetSystemBool(u"FLAG_LOGO")) {
        m_modeStep = 2;
        return;
    }
    switch (m_logoStep) {
    case 0:
        // Without a name there is no picture to try.
        if (!m_start.logoFile.empty()) m_logoSheet.Load(m_start.logoFile);
        DX9GraphicBase::RegisterModule(&m_logoSheet, kDrawKeyBackground);
        m_logoStep = 1;
        return;
    case 1:
        if (Fade(false, kLogoFadeMs, m_mode, false)) m_logoStep = 2;
        RenderFrame();
        return;
    case 2:
        if (m_logoSheet.IsLoaded()) {
            // The hold is timed from its own start, because the finished fade-in cleared the
            // timer. It moves on after 4000 ms.
            if (FadeElapsed() >= kLogoHoldMs) {
                m_fadeRunning = false;
                m_logoStep = 3;
            }
        } else {
            m_logoStep = 3;
        }
        RenderFrame();
        return;
    case 3:
        if (Fade(true, kLogoFadeMs, m_mode, false)) m_logoStep = 4;
        RenderFrame();
        return;
    default:
        DX9GraphicBase::UnregisterModule(&m_logoSheet);
        // Setting the flag keeps the logo from showing again until ReadStartScriptIni clears it.
        m_engine->SetSystemBool(u"FLAG_LOGO", 1);
        m_logoSheet.Unload();
        m_logoStep = 0;
        m_modeStep = 2;
        return;
    }
}

// The logo movie has no fades. Each pass sets the frame from the elapsed time, and the movie ends
// when IsAtEnd reports its last frame. A movie that failed to load moves straight to the end step.
void ExecModule::PlayLogoMovie() {
    if (m_engine->GetSystemBool(u"FLAG_LOGO")) {
        m_modeStep = 2;
        return;
    }
    switch (m_logoStep) {
    case 0:
        if (!m_start.logoFile.empty()) m_logoMovie.Load(m_start.logoFile, 0);
        DX9GraphicBase::RegisterModule(&m_logoMovie, kDrawKeyBackground);
        m_logoStep = 1;
        return;
    case 1:
        if (m_logoMovie.IsLoaded()) {
            const uint32_t rate = GetTickRate() ? GetTickRate() : 24;
            // Example: 3000 ms at a rate of 24 gives frame 3000 * 24 / 1000 = 72.
            const auto frame = static_cast<uint32_t>(uint64_t(FadeElapsed()) * rate / 1000);
            m_logoMovie.SetTime(frame);
            if (m_logoMovie.IsAtEnd(frame)) {
                m_fadeRunning = false;
                m_logoStep = 2;
                return;
            }
        } else {
            m_logoStep = 2;
        }
        RenderFrame();
        return;
    default:
        DX9GraphicBase::UnregisterModule(&m_logoMovie);
        m_engine->SetSystemBool(u"FLAG_LOGO", 1);
        m_logoMovie.Unload();
        m_logoStep = 0;
        m_modeStep = 2;
        return;
    }
}

// Returns false when the settings were already read or the file cannot be read; in that case
// m_start keeps the defaults set by Start.
bool ExecModule::ReadStartScriptIni() {
    if (m_settingsRead) return false;
    std::string bytes;
    if (!m_host.readSettingsFile(u"[StartScript]", &bytes)) return false;
    // Only the first bytes count; what they give is used even when it is not
    // settings text, and the file is named.
    NameUnreadableSettingsText(u"start", GetEngineSettings().GetString(u"[StartScript]", u""),
                               TruncateAnsi(bytes, StartSettings::kMaxBytes));
    m_start = StartSettings::Parse(bytes);
    m_host.setSubtitle();
    // logoView on clears FLAG_LOGO, so the logo plays; off sets the flag, so the logo is skipped.
    m_engine->SetSystemBool(u"FLAG_LOGO", m_start.logoView ? 0 : 1);
    m_settingsRead = true;
    m_engine->SetMenuMusicName(m_start.menuMusic);
    m_engine->SetEndingBackgroundFlag(m_start.endingBackground ? 1 : 0);
    // The ending list is read only when ending backgrounds are on.
    if (m_start.endingBackground) ReadEndingList();
    return true;
}

// When the file cannot be read, m_endings is left as it was.
void ExecModule::ReadEndingList() {
    std::string bytes;
    if (!m_host.readSettingsFile(u"[EndingList]", &bytes)) return;
    NameUnreadableSettingsText(u"ending list", GetEngineSettings().GetString(u"[EndingList]", u""),
                               TruncateAnsi(bytes, EndingList::kMaxBytes));
    m_endings = EndingList::Parse(bytes);
}

// Checks the flags for endings 0 through endingMax - 1. Example: i = 3 checks the flag named
// [End03]=" (with the quote). Numbers above 99 print with three digits.
int ExecModule::CountEndings() {
    int reached = 0;
    for (int i = 0; i < m_endings.endingMax; ++i) {
        // The flag's name is the ending's key as it stands in the list file.
        const std::u16string name = FormatLimited(kEndFlagChars, u"[End%02d]=\"", i);
        if (m_engine->GetSystemBool(name.c_str())) ++reached;
    }
    return reached;
}

// AllClear comes first. With EndClear set and every ending reached, AllClear is set too, so later
// calls take the first branch. Otherwise the EndNo ending's picture is used, and with neither flag
// set, the base file.
std::u16string ExecModule::SelectEndingPicture() {
    if (m_engine->GetSystemBool(u"AllClear")) return m_endings.allClear;
    if (m_engine->GetSystemBool(u"EndClear")) {
        // An endingMax of 0 never counts as all endings reached.
        if (m_endings.endingMax > 0 && CountEndings() >= m_endings.endingMax) {
            m_engine->SetSystemBool(u"AllClear", 1);
            return m_endings.allClear;
        }
        std::u16string picture = m_endings.EndingPicture(m_engine->GetSystemInt(u"EndNo"));
        // An ending without a picture of its own shows the plain background.
        return picture.empty() ? m_start.baseFile : picture;
    }
    return m_start.baseFile;
}

// ---- The game ----

int ExecModule::GameMode() {
    // Returns 1 while the engine thread starts, runs and stops. Once it has stopped: 5 after a
    // script list or replay, 2 when the start request was -1, and otherwise 1. With m_modeStep
    // back at 0, a return of 1 starts the thread again on the next pass.
    switch (m_modeStep) {
    case 0:
        m_engine->StartThread(m_engine->GetStartRequest());
        m_modeStep = 1;
        return 1;
    case 1:
        if (!m_engine->IsRunning()) {
            // A quit noticed here makes Step call QuitNow while m_mode is 1.
            if (MenuLib().getResFlag()) m_quitRequested = true;
            m_modeStep = 2;
        }
        return 1;
    case 2:
        DebugOutput(u"FILMEngineStopWait...\n");
        m_engine->PostStop();
        m_modeStep = 3;
        return 1;
    case 3:
        // WaitStopped never blocks, so stopping takes as many passes as the thread needs to end.
        if (m_engine->WaitStopped()) m_modeStep = 4;
        return 1;
    default:
        m_modeStep = 0;
        DebugOutput(u"FILMEngineStop!!\n");
        if (m_engine->GetScriptListMode() || m_engine->GetReplayMode()) return 5;
        if (m_engine->GetStartRequest() == -1) return 2;
        return 1;
    }
}

// ---- The title ----

int ExecModule::TitleMode(int fromGame) {
    // Steps: fade in, start the title music and open menu 2, run the menu until it returns 0, fade
    // out toward the next mode, then stop the music and close the menu. A next mode of -1 goes to
    // the popup (step 5). The result stays 2 until step 4 returns the next mode.
    switch (m_modeStep) {
    case 0: {
        const bool done = fromGame ? Fade(false, kShortFadeMs, 2, true) : Fade(false, kLongFadeMs, 2, false);
        if (done) m_modeStep = 1;
        RenderFrame();
        break;
    }
    case 1:
        if (!m_titleMusicPlaying && m_sounds) {
            m_sounds->PlaySystemBgm(m_start.titleMusic);
            // The flag keeps the title music from starting twice, and tells step 4 to stop it.
            m_titleMusicPlaying = 1;
        }
        if (m_screens) m_screens->OpenSystemMenu(2);
        m_modeStep = 2;
        break;
    case 2:
        if (!m_screens || m_screens->ProcessSystemMenu() == 0) m_modeStep = 3;
        RenderFrame();
        break;
    case 3: {
        const int next = NextMode(2);
        if (next == -1) {
            m_modeStep = 5;
            break;
        }
        const bool game = next == 1;
        // Toward the game the fade is black over 1000 ms; toward anything else it is white over
        // 500 ms.
        if (Fade(true, game ? kLongFadeMs : kShortFadeMs, next, !game)) m_modeStep = 4;
        RenderFrame();
        break;
    }
    case 4:
        if (m_titleMusicPlaying) {
            m_titleMusicPlaying = 0;
            if (m_sounds) m_sounds->StopSystemBgm();
        }
        if (m_screens) m_screens->CloseSystemMenu();
        m_modeStep = 0;
        return NextMode(2);
    default: {
        // Stays on the popup while ExitDialogMode returns -1. Afterwards a set result flag leaves
        // the title (step 4), and otherwise the menu runs again (step 2).
        if (ExitDialogMode(-1) == -1) break;
        if (m_screens) m_screens->RequestQuit(0);
        m_modeStep = MenuLib().getResFlag() ? 4 : 2;
        break;
    }
    }
    // Sound effects that have finished are released on every pass of this mode.
    if (m_sounds) m_sounds->ReleaseFinishedSe();
    return 2;
}

// ---- Title-side menus ----

int ExecModule::MenuMode(int mode) {
    switch (m_modeStep) {
    case 0:
        // After a script list or a replay the menu fades in from black; otherwise it fades in from
        // white.
        m_afterReplay = m_engine->GetScriptListMode() || m_engine->GetReplayMode() ? 1 : 0;
        m_modeStep = 1;
        break;
    case 1:
        if (mode != -1 && m_sounds) m_sounds->PlaySystemBgm(m_start.menuMusic);
        if (m_screens) m_screens->OpenSystemMenu(mode);
        m_modeStep = 2;
        break;
    case 2:
        if (Fade(false, kShortFadeMs, mode, !m_afterReplay)) m_modeStep = 3;
        RenderFrame();
        break;
    case 3:
        if (!m_screens || m_screens->ProcessSystemMenu() == 0) m_modeStep = 4;
        RenderFrame();
        break;
    case 4:
        // Toward the game, the screen fades out to black over 1000 ms here; any other next mode
        // skips this step.
        if (NextMode(mode) == 1) {
            if (Fade(true, kLongFadeMs, 1, false)) m_modeStep = 5;
            RenderFrame();
        } else {
            m_modeStep = 5;
        }
        break;
    // The game was already faded out in step 4, and popup modes go to the popup step; all other
    // modes fade out to white over 500 ms.
    case 5: {
        const int next = NextMode(mode);
        if (next == 1) {
            m_modeStep = 6;
        } else if (IsPopupMode(next)) {
            m_modeStep = 8;
        } else {
            if (Fade(true, kShortFadeMs, next, true)) m_modeStep = 6;
            RenderFrame();
        }
        break;
    }
    case 6:
        // The menu music stops when a close was requested or when the menu does not keep its
        // music.
        if (m_screens && (m_screens->MenuCloseRequested() || !m_screens->MenuKeepsMusic()) && m_sounds)
            m_sounds->StopSystemBgm();
        if (m_screens) m_screens->CloseSystemMenu();
        m_modeStep = 7;
        break;
    case 7:
        m_modeStep = 0;
        // m_modeStep returns to 0 so the next mode's function starts at its first step.
        if (m_screens) m_screens->ShowLoadingScreen();
        return NextMode(mode);
    default: {
        // The popup gets NextMode(mode) as its mode and returns that mode while it runs, so r
        // stays a popup mode until the popup is done. Afterwards: a set result flag leaves the
        // menu (step 6), a replay goes to step 4, and anything else goes back to running the menu
        // (step 3).
        const int r = ExitDialogMode(NextMode(mode));
        if (IsPopupMode(r)) break;
        if (r == 4) MenuLib().resetError(0);
        if (m_screens) m_screens->RequestQuit(0);
        if (MenuLib().getResFlag())
            m_modeStep = 6;
        else if (MenuLib().getReplay())
            m_modeStep = 4;
        else
            m_modeStep = 3;
        break;
    }
    }
    if (m_sounds) m_sounds->ReleaseFinishedSe();
    return mode;
}

// ---- The popup over the title side ----

int ExecModule::ExitDialogMode(int mode) {
    // Steps: show the base sheet and reveal it over 500 ms, open the exit view, run it until it
    // returns 0, then either close it at once for a replay (step 8) or fade out, close, fade the
    // sheet and hide it. Returns mode while the popup runs, and the next mode only from step 7. A
    // missing sheet or missing screens make the steps pass straight through.
    auto* s = m_screens;
    switch (m_popupStep) {
    case 0:
        if (s) s->ShowBaseSheet(kKeyTitlePopupBase);
        m_popupStep = 1;
        break;
    case 1:
        if (!s || s->AnimateBaseSheet(kSheetReveal, kShortFadeMs, 0) || !s->GetBaseSheet().IsLoaded())
            m_popupStep = 2;
        RenderFrame();
        break;
    case 2:
        if (s) {
            s->OpenExitView(mode);
            s->HideBaseSheet();
        }
        m_popupStep = 3;
        break;
    case 3:
        if (!s || s->ProcessExitView() == 0) m_popupStep = MenuLib().getReplay() ? 8 : 4;
        RenderFrame();
        break;
    case 4:
        if (MenuLib().getResFlag()) {
            // The screen fades out toward the next mode only when the result flag is set;
            // otherwise it moves on without a fade.
            if (Fade(true, kShortFadeMs, NextMode(mode), false)) m_popupStep = 5;
        } else {
            m_popupStep = 5;
        }
        RenderFrame();
        break;
    case 5: {
        const bool neither = !MenuLib().getResFlag() && !MenuLib().getReplay();
        if (s) {
            s->CloseExitView();
            if (neither) s->ShowBaseSheet(kKeyTitlePopupBase);
        }
        m_popupStep = 6;
        break;
    }
    case 6:
        if (!MenuLib().getResFlag() && !MenuLib().getReplay() && s && s->GetBaseSheet().IsLoaded()) {
            if (s->AnimateBaseSheet(kSheetFade, kShortFadeMs, 0)) m_popupStep = 7;
            RenderFrame();
        } else {
            m_popupStep = 7;
        }
        break;
    case 7:
        m_popupStep = 0;
        if (s) {
            if (!MenuLib().getResFlag() && !MenuLib().getReplay()) s->HideBaseSheet();
            s->ShowLoadingScreen();
        }
        return NextMode(mode);
    default:
        m_popupStep = 0;
        if (s) {
            s->CloseExitView();
            s->ShowLoadingScreen();
        }
        return mode;
    }
    if (m_sounds) m_sounds->ReleaseFinishedSe();
    return mode;
}

}  // namespace FILM
