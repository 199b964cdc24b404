#include "GameEngine/frame/app/EngineStartup.h"

#include <memory>

#include "GameEngine/film/objdelete/ObjDelete.h"
#include "GameEngine/frame/app/CpuInfo.h"
#include "GameEngine/frame/app/InstallInfo.h"
#include "GameEngine/frame/app/ModeDriver.h"
#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/config/GameLanguage.h"
#include "GameEngine/frame/config/SettingsText.h"
#include "GameEngine/frame/config/WholeFile.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/input/InputKeybord.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/frame/input/KeyAccelerator.h"
#include "GameEngine/frame/window/MainWindow.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/sound/DX8SoundBase.h"
#include "platform/core/Thread.h"
#include "platform/core/WorkProgress.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/SoftwareGfx.h"
#include "platform/window/WindowSystem.h"

std::u16string InstallVersion;
std::u16string InstallScript;

namespace {

// What start-up has brought up so far, so that shut-down (or a failed start)
// takes down exactly that.
struct Startup {
    bool fileSystem = false;     // packs open, prefetch thread running
    bool config = false;         // the user settings module referenced
    bool modules = false;        // the five modules referenced
    bool driverReady = false;    // the mode driver initialised and not yet taken down
    bool driverExiting = false;  // its exit under way, or cut short by the process ending inside it
    bool services = false;       // the deferred-release thread running
    bool started = false;        // InitializeEngine succeeded
    std::unique_ptr<IPresentTarget> presentTarget;
};

Startup& S() {
    static Startup s;
    return s;
}

// The graphic base and the sound base reach the window, the settings and the
// file system through these.
void WireMediaBases() {
    Startup& s = S();
    if (!s.presentTarget && GetMainWindow()) s.presentTarget = wnd::GetBackend()->CreatePresentTarget(GetMainWindow());

    GraphicBaseHost host;
    host.readSettingsText = [](std::u16string* text) {
        std::vector<uint8_t> bytes;
        if (!ReadGameSettingsFile(u"[DXGraphicBase]", u"graphics", 1024, &bytes)) return false;
        *text = SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // An empty file (named as one with no setting) holds none of the
        // settings the graphics need.
        return !text->empty();
    };
    host.textGetInt = [](std::u16string_view t, std::u16string_view p, int32_t d) { return TextGetInt(t, p, d); };
    host.textGetBool = [](std::u16string_view t, std::u16string_view p, int32_t d) { return TextGetBool(t, p, d); };
    host.engineWidth = GetClientWidth();
    host.engineHeight = GetClientHeight();
    host.config = &Config::Instance();
    // The display the software device models is the real desktop.
    host.createSystem = [] {
        wnd::Point screen = wnd::GetScreenSize();
        return CreateSoftwareGfxSystem(GfxDisplayConfig::ForDesktop(screen.x, screen.y));
    };
    host.presentTarget = s.presentTarget.get();
    host.showWindow = [](int cmd) { ShowMainWindow(cmd); };
    host.setWindowStyle = [](uint32_t style, uint32_t exStyle) { SetMainWindowStyle(style, exStyle); };
    host.calcWindowSize = [](int cw, int ch, int* w, int* h) {
        wnd::Rect r;
        if (CalcWindowSize(&r, cw, ch, false)) {
            *w = r.right;
            *h = r.bottom;
        } else {
            *w = cw;
            *h = ch;
        }
    };
    host.getWindowTopLeft = [](int* x, int* y) {
        wnd::Rect r;
        if (!wnd::GetWindowRect(GetMainWindow(), &r)) return false;
        *x = r.left;
        *y = r.top;
        return true;
    };
    host.placeWindow = [](int x, int y, int w, int h, bool topmost) {
        wnd::Handle hw = GetMainWindow();
        if (!hw) return;
        uint32_t ex = wnd::GetWindowLong(hw, wnd::GWL_EXSTYLE);
        wnd::SetWindowLong(hw, wnd::GWL_EXSTYLE, topmost ? (ex | wnd::WS_EX_TOPMOST) : (ex & ~wnd::WS_EX_TOPMOST));
        wnd::SetWindowPos(hw, x, y, w, h);
    };
    host.screenSizeChanged = [](int w, int h) {
        InputMouse::UpdateClientSize();
        // Through a temporary map: the size is shared by all maps.
        IFaceHolder<ICMap> map(new ClickableMap());
        map->SetScreenSize(w, h);
    };
    host.sleep = [](uint32_t ms) { SleepMs(ms); };
    DX9GraphicBase::SetHost(host);

    DX8SoundBase::SetSettingsReader([](std::string* bytes, size_t maxBytes) {
        std::vector<uint8_t> data;
        if (!ReadGameSettingsFile(u"[DXSoundBase]", u"sound", maxBytes, &data)) return false;
        bytes->assign(data.begin(), data.end());
        return true;
    });
    DX8SoundBase::SetConfig(&Config::Instance());
    DX8SoundBase::SetWindow(GetMainWindow());
}

void ReleaseModules() {
    Startup& s = S();
    if (!s.modules) return;
    s.modules = false;
    KeyAccelerator::Instance().Release();
    InputKeybord::Instance().Release();
    InputMouse::Instance().Release();
    DX9GraphicBase::Instance().Release();
    NoteProgress();
    EndStepBegins();
    GetModeDriver().Unreference();
    NoteProgress();
    EndStepBegins();
}

void StopThreadsAndFiles(bool save) {
    Startup& s = S();
    if (save && s.config) Config::Instance().SaveAtShutDown();
    if (s.fileSystem) {
        StopFileSystem();
        s.fileSystem = false;
        NoteProgress();
        EndStepBegins();
    }
    if (s.services) {
        FILM::objDelete::Instance().Stop();
        s.services = false;
        NoteProgress();
        EndStepBegins();
    }
}

void ReleaseConfig() {
    Startup& s = S();
    if (!s.config) return;
    s.config = false;
    Config::Instance().Release();
}

// The mode driver's exit. The shut-down that runs when the process ends from
// inside a call of that exit (the display went away, or was left, there) has
// it finish what it left (`finishCutShort`).
void ExitModeDriver(bool finishCutShort = false) {
    Startup& s = S();
    if (!s.driverReady && !(finishCutShort && s.driverExiting)) return;
    // From here the program ends, and is given a few seconds for it.
    NoteProgramEnding();
    EndStepBegins();
    s.driverReady = false;
    s.driverExiting = true;
    GetModeDriver().Exit();
    s.driverExiting = false;
}

void TakeEngineDown(bool finishCutShort) {
    Startup& s = S();
    if (!s.started) return;
    // The settings and the flags are written here, however slow the disk.
    EndWork endWork;
    // A loop ended by a quit request (window system or signal) leaves the driver
    // running: take it down the same way as after its last step.
    ExitModeDriver(finishCutShort);
    StopEngineServices();
    ReleaseModules();
    ReleaseConfig();
    s.presentTarget.reset();
    NoteProgress();
    EndStepBegins();
    s.started = false;
}

}  // namespace

bool LoadEngineSettings(void*) {
    MutexLock lock(GetSettingsMutex());
    if (IsEngineSettingsLoaded()) return true;
    if (!LoadEngineSettingsText()) return false;
    Startup& s = S();
    ReadDirectorySettings();
    s.fileSystem = true;
    // From here on start-up tells what is wrong in the player's language.
    ReadGameLanguage();
    Config::Instance().AddRef();
    s.config = true;
    return Config::Instance().Load();
}

bool InitializeEngine(InstallInfo*) {
    Startup& s = S();
    if (!s.started) {
        WireMediaBases();
        KeyAccelerator::Instance().AddRef();
        InputKeybord::Instance().AddRef();
        InputMouse::Instance().AddRef();
        DX9GraphicBase::Instance().AddRef();
        GetModeDriver().Reference();
        s.modules = true;
        if (!GetModeDriver().Init()) {
            // What the driver brought up before it failed is taken down with it.
            s.driverReady = true;
            return false;
        }
        s.driverReady = true;
        if (!StartEngineServices()) return false;
        s.started = true;
    }
    SetWaitMessageMode(false);
    return true;
}

bool StartEngineServices() {
    DeriveCpuFeatures(GetCpuInfo());
    Startup& s = S();
    if (!FILM::objDelete::Instance().Start()) return false;
    s.services = true;
    return true;
}

void StopEngineServices() { StopThreadsAndFiles(true); }

int TickEngine() {
    if (GetModeDriver().Step()) return 1;
    ExitModeDriver();
    return 0;
}

void TerminateEngine() { TakeEngineDown(false); }

void AbandonStartup() {
    Startup& s = S();
    if (s.started) {
        TakeEngineDown(true);
        return;
    }
    ExitModeDriver(true);
    StopThreadsAndFiles(false);
    ReleaseModules();
    ReleaseConfig();
    s.presentTarget.reset();
}

bool IsEngineStarted() { return S().started; }
