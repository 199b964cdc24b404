// The graphic base.

#include "GameEngine/media/graphics/DX9GraphicBase.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/media/graphics/DXGraphicModuleList.h"
#include "GameEngine/media/graphics/TextureCaps.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"

namespace {

// Marks a window position never stored; ApplyWindowMode centres the window while either coordinate
// still holds it.
constexpr int32_t kUnsetPosition = 0x7FFFFFFF;
constexpr uint32_t kStyleFullScreen = 0x90000000;  // popup, visible
constexpr uint32_t kStyleWindowed = 0x90CA0000;    // popup, visible, caption, system menu, minimise box

// Per-adapter data. wanted is the full-screen mode asked for, fullShape is 0 for 4:3 or taller and
// 1 for wide, and displayType is the shape of the present parameters built last, from which
// screenWidth and contentHeight are derived.
struct Adapter {
    IFaceHolder<IGfxDevice> device;
    GfxPresentParams params;
    int displayType = 0;
    GfxDisplayMode wanted;
    int fullShape = 0;
    GfxCaps caps;
    std::vector<GfxDisplayMode> normalModes;
    std::vector<GfxDisplayMode> wideModes;
    GfxRect monitor{0, 0, 0, 0};
    bool wideOffered = false;
    int screenWidth = 0;
    int contentHeight = 0;
};

// Values taken from the settings text by ReadSettings; formats lists the pixel formats whose modes
// LoadAdapters enumerates.
struct Settings {
    int displayWidth = 800, displayHeight = 600;
    int fullWideWidth = 800, fullWideHeight = 600;
    int fullNoteWidth = 800, fullNoteHeight = 600;
    bool windowModeUseable = false, wideModeUseable = false;
    bool autoWindow = false, autoDisplay = false, useYuv = false;
    int defaultDisplayType = 0;
    std::vector<GfxFormat> formats;
};

// All graphic-base state in one instance. current indexes adapters; pendingAdapter is set by
// CheckAdapterChange and consumed by SwitchAdapter; windowMode is 0 for windowed and 1 for full
// screen. renderMutex guards frames and resets, and paramLock guards the present parameters and
// the sizes the getters read.
struct State {
    GraphicBaseHost host;
    bool hostComplete = false;
    Settings settings;
    std::vector<Adapter> adapters;
    int current = 0;
    int pendingAdapter = -1;
    int windowMode = 0;
    int windowWidth = 800, windowHeight = 600;
    int windowDisplayType = 0;
    bool typeMiniNote = false;
    int posX = kUnsetPosition, posY = kUnsetPosition;
    GfxRect monitorEdges{0, 0, 0, 0};
    bool switchFlag = true;
    std::atomic<bool> lost{false};
    bool threadRendering = false;
    std::atomic<bool> initialised{false};
    std::atomic<int32_t> lastError{0};
    int yuvBits = 0;
    bool yuvTexture = false;
    IFaceHolder<IGfxSurface> heldTarget;
    Mutex renderMutex;
    CriticalSection paramLock;
    IFaceHolder<DXGraphicModuleList> drawList;
    IFaceHolder<IGfxSystem> system;
};

// Constructed on first use and shared by every function below.
State& S() {
    static State s;
    return s;
}

// Completes the host once after each SetHost, which clears hostComplete.
GraphicBaseHost& Host() {
    State& s = S();
    if (!s.hostComplete) {
        CompleteGraphicBaseHost(&s.host);
        s.hostComplete = true;
    }
    return s.host;
}

// Records the code for GetLastError and copies the message only when a buffer with room is given.
void Fail(char16_t* text, size_t capacity, int32_t code, const char16_t* message) {
    S().lastError = code;
    if (text && capacity) CopyWide(text, capacity, message);
}

// Without a host config the default is returned unchanged.
int32_t ConfigInt(const char16_t* key, int32_t def) {
    IConfig* c = Host().config;
    return c ? c->GetInt(key, def) : def;
}
void ConfigSetInt(const char16_t* key, int32_t value) {
    if (IConfig* c = Host().config) c->SetInt(key, value);
}

// Gives height over width, or 0 for a zero width. Examples: 800×600 gives 0.75 and 1920×1080 gives
// 0.5625.
float Ratio(int h, int w) { return w ? float(h) / float(w) : 0.0f; }

// A wide monitor narrower than 1280 pixels: full screen there uses the FullNote size.
bool IsSmallWideMonitor(const GfxRect& monitor) {
    // Wide here means 0.5625 ≤ h/w < 0.75. 1024×600 (0.586) qualifies; 1280×720 does not, because
    // it is not narrower than 1280.
    int w = monitor.right - monitor.left, h = monitor.bottom - monitor.top;
    float m = Ratio(h, w);
    return m >= 0.5625f && m < 0.75f && w < 1280;
}

// Truncates width × 9/16 for type 1, otherwise width × 3/4: 800 gives 450 or 600.
int ContentHeight(int width, int displayType) {
    return int(float(width) * (displayType == 1 ? 0.5625f : 0.75f));
}

// ---- settings ---------------------------------------------------------------------

void ReadSettings(const std::u16string& text) {
    GraphicBaseHost& h = Host();
    Settings& st = S().settings;
    // Each key is matched with `="` appended, so "[DisplayWidthSize]" finds the text
    // `[DisplayWidthSize]="…`. Sizes default to the engine dimensions.
    auto getInt = [&](const char16_t* key, int def) { return h.textGetInt(text, std::u16string(key) + u"=\"", def); };
    auto getBool = [&](const char16_t* key) { return h.textGetBool(text, std::u16string(key) + u"=\"", 0) != 0; };
    // Clears every field, including formats, so a second read does not append to the earlier list.
    st = Settings{};
    st.displayWidth = getInt(u"[DisplayWidthSize]", h.engineWidth);
    st.displayHeight = getInt(u"[DisplayHeightSize]", h.engineHeight);
    st.fullWideWidth = getInt(u"[FullWideWidth]", h.engineWidth);
    st.fullWideHeight = getInt(u"[FullWideHeight]", h.engineHeight);
    st.fullNoteWidth = getInt(u"[FullNoteWidth]", h.engineWidth);
    st.fullNoteHeight = getInt(u"[FullNoteHeight]", h.engineHeight);
    st.windowModeUseable = getBool(u"[WindowModeUseable]");
    st.wideModeUseable = getBool(u"[WideModeUseable]");
    st.autoWindow = getBool(u"[AutoWindowSetting]");
    st.autoDisplay = getBool(u"[AutoDisplaySetting]");
    st.useYuv = getBool(u"[UseYUVSetting]");

    float r = Ratio(st.displayHeight, st.displayWidth);
    // 800×600 (0.75) gives type 0; 1280×720 (0.5625) gives type 1.
    st.defaultDisplayType = (r < 0.75f && r >= 0.5625f) ? 1 : 0;

    // Reads up to n "[DisplayPixelMode]" entries in text order and stops early when fewer exist.
    // An unknown name is skipped but still counts as one of the n.
    int n = getInt(u"[DisplayMode]", 0);
    const std::u16string pattern = u"[DisplayPixelMode]=\"";
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        size_t at = text.find(pattern, pos);
        if (at == std::u16string::npos) break;
        size_t start = at + pattern.size();
        // The name ends at a quote, a comma or the end of the text.
        size_t end = text.find_first_of(u"\",", start);
        std::u16string_view name(text.data() + start, (end == std::u16string::npos ? text.size() : end) - start);
        if (EqualsNoCaseAscii(name, u"A8R8G8B8")) st.formats.push_back(kGfxFmtA8R8G8B8);
        else if (EqualsNoCaseAscii(name, u"X8R8G8B8")) st.formats.push_back(kGfxFmtX8R8G8B8);
        else if (EqualsNoCaseAscii(name, u"R5G6B5")) st.formats.push_back(kGfxFmtR5G6B5);
        // The next search starts just past this match, so each entry is visited once.
        pos = start;
    }
}

// ---- display modes ------------------------------------------------------------------

bool SelectDisplayMode(int index, char16_t* text, size_t capacity) {
    // The index must be within adapters; callers pass the loop index or current.
    State& s = S();
    Adapter& a = s.adapters[size_t(index)];
    const Settings& st = s.settings;
    // With autoWindow the enumerated mode closest to the wanted one replaces it, and its list
    // decides the shape.
    if (st.autoWindow) {
        uint32_t bestCost = 0x7FFFFFFF, bestTie = 0x7FFFFFFF;
        GfxDisplayMode wanted = a.wanted;
        // Costs compare against the mode asked for, not a mode chosen on the way.
        GfxDisplayMode best = wanted;
        int shape = a.fullShape;
        auto visitFixed = [&](const std::vector<GfxDisplayMode>& list, int listShape) {
            for (const auto& m : list) {
                // Cost is |Δwidth| + |Δheight|, worked in 64 bits. Wanted 800×600 against 1024×768
                // costs 224 + 168 = 392, so an exact 800×600 at any refresh rate wins.
                uint32_t cost = uint32_t(std::abs(int64_t(m.width) - int64_t(wanted.width)) +
                                         std::abs(int64_t(m.height) - int64_t(wanted.height)));
                uint32_t tie = uint32_t(std::abs(int64_t(m.refreshRate) - int64_t(wanted.refreshRate)));
                // The tie value is the refresh difference, plus a large penalty for another
                // format, so at equal cost a matching format is preferred.
                if (m.format != wanted.format) tie += 0x40000000u;
                // A strict comparison keeps the first of equal modes; normal modes are visited
                // first, so a wide mode wins only when it is strictly closer.
                if (cost < bestCost || (cost == bestCost && tie < bestTie)) {
                    bestCost = cost, bestTie = tie;
                    shape = listShape;
                    best = m;
                }
            }
        };
        visitFixed(a.normalModes, 0);
        visitFixed(a.wideModes, 1);
        // With both lists empty, best is still the wanted mode and the shape is unchanged.
        a.wanted = best;
        a.fullShape = shape;
    }
    GfxDisplayMode current;
    // The desktop mode is needed to check a windowed back buffer of the wanted format over it.
    if (GfxFailed(s.system->GetAdapterDisplayMode(uint32_t(index), &current))) {
        Fail(text, capacity, -1, u"Failed to apply windowed mode settings.");
        return false;
    }
    // An unusable windowed combination only disables windowed mode; a failed full-screen check
    // below aborts the selection.
    if (GfxFailed(s.system->CheckDeviceType(uint32_t(index), current.format, a.wanted.format, true)))
        s.settings.windowModeUseable = false;
    if (GfxFailed(s.system->CheckDeviceType(uint32_t(index), a.wanted.format, a.wanted.format, false))) {
        Fail(text, capacity, -1, u"Failed to apply full screen mode settings.");
        return false;
    }
    // Stores the chosen format and the window settings in the config.
    ConfigSetInt(u"Format", int32_t(a.wanted.format));
    ConfigSetInt(u"WindowWidth", s.windowWidth);
    ConfigSetInt(u"WindowHeight", s.windowHeight);
    ConfigSetInt(u"DisplayType", s.windowDisplayType);
    if (IConfig* c = Host().config) c->SetBool(u"TypeMiniNote", s.typeMiniNote ? 1 : 0);
    // Mode 0 stays windowed only while windowed mode is usable; any other stored value becomes 1.
    if (s.windowMode == 0) {
        if (!s.settings.windowModeUseable) s.windowMode = 1;
    } else {
        s.windowMode = 1;
    }
    return true;
}

bool LoadAdapters(char16_t* text, size_t capacity) {
    State& s = S();
    const Settings& st = s.settings;
    // Zero adapters fails before the adapter list is touched.
    uint32_t n = s.system->GetAdapterCount();
    if (n == 0) {
        Fail(text, capacity, -1, u"Failed to load adapter list.");
        return false;
    }
    s.adapters.clear();
    s.adapters.resize(n);

    // Window settings come from the config, with the settings-text values as defaults.
    s.windowMode = ConfigInt(u"WindowMode", 0);
    s.posX = ConfigInt(u"WindowPosX", kUnsetPosition);
    s.posY = ConfigInt(u"WindowPosY", kUnsetPosition);
    s.windowWidth = ConfigInt(u"WindowWidth", st.displayWidth);
    s.windowHeight = ConfigInt(u"WindowHeight", st.displayHeight);
    s.windowDisplayType = ConfigInt(u"DisplayType", st.defaultDisplayType);
    s.typeMiniNote = Host().config && Host().config->GetBool(u"TypeMiniNote", 0) != 0;
    int device = ConfigInt(u"DXDeviceNo", 0);
    // A stored device number outside 0..n-1 falls back to adapter 0.
    s.current = (device >= 0 && uint32_t(device) < n) ? device : 0;

    for (uint32_t i = 0; i < n; ++i) {
        Adapter& a = s.adapters[i];
        if (GfxFailed(s.system->GetDeviceCaps(i, &a.caps))) {
            Fail(text, capacity, -2, u"Failed to load display adapater information.");
            return false;
        }
        for (GfxFormat f : st.formats) {
            uint32_t count = s.system->GetAdapterModeCount(i, f);
            for (uint32_t j = 0; j < count; ++j) {
                GfxDisplayMode m;
                if (GfxFailed(s.system->EnumAdapterModes(i, f, j, &m))) {
                    Fail(text, capacity, -1, u"Failed to load adapter mode. ");
                    return false;
                }
                // Modes smaller than the window in either dimension, or reported in another
                // format, are dropped.
                if (int64_t(m.width) < s.windowWidth || int64_t(m.height) < s.windowHeight || m.format != f) continue;
                float r = Ratio(int(m.height), int(m.width));
                // h/w ≥ 0.75 is a normal mode; 0.5625 ≤ h/w < 0.75 is a wide mode, kept only when
                // wide modes are allowed; narrower modes are dropped.
                if (r >= 0.75f) a.normalModes.push_back(m);
                else if (r >= 0.5625f && st.wideModeUseable) a.wideModes.push_back(m);
            }
        }
        // Every adapter needs at least one normal mode, or initialisation fails.
        if (a.normalModes.empty()) {
            Fail(text, capacity, -1, u"Failed to load adapter format.");
            return false;
        }
        s.system->GetAdapterMonitorRect(i, &a.monitor);
        int mw = a.monitor.right - a.monitor.left, mh = a.monitor.bottom - a.monitor.top;
        float m = Ratio(mh, mw);

        if (s.typeMiniNote) {
            // The small-wide-monitor shape, stored by an earlier start, holds on
            // any monitor: full screen shows the FullNote size, fitted to the screen.
            a.wanted.width = uint32_t(st.fullNoteWidth), a.wanted.height = uint32_t(st.fullNoteHeight);
            a.fullShape = 1;
            a.wideOffered = true;
        } else {
            // Without autoDisplay the stored display type picks the size. With it the monitor
            // shape picks it, and a monitor wider than 16:9 gets 0×0, which is filled from the
            // window size below.
            if (!st.autoDisplay) {
                if (s.windowDisplayType == 0) {
                    a.wanted.width = uint32_t(st.displayWidth), a.wanted.height = uint32_t(st.displayHeight);
                    a.fullShape = 0;
                } else {
                    a.wanted.width = uint32_t(st.fullWideWidth), a.wanted.height = uint32_t(st.fullWideHeight);
                    a.fullShape = 1;
                }
            } else if (m >= 0.75f) {
                a.wanted.width = uint32_t(st.displayWidth), a.wanted.height = uint32_t(st.displayHeight);
                a.fullShape = 0;
            } else if (m >= 0.5625f) {
                a.wanted.width = uint32_t(st.fullWideWidth), a.wanted.height = uint32_t(st.fullWideHeight);
                a.fullShape = 1;
            } else {
                a.wanted.width = a.wanted.height = 0;
            }
            if (m >= 0.75f) {
                a.wideOffered = false;
            } else if (m >= 0.5625f) {
                // Wide full screen is offered only when the exact FullWide size is in this
                // adapter's wide list, filled just above.
                a.wideOffered = DX9GraphicBase::HasExactWideMode(int(i));
                if (IsSmallWideMonitor(a.monitor)) {
                    // The same shape as a stored small-wide-monitor start: the
                    // FullNote size is this monitor's wide full screen, so the
                    // first start offers it as every later one does.
                    a.wanted.width = uint32_t(st.fullNoteWidth), a.wanted.height = uint32_t(st.fullNoteHeight);
                    // The window becomes wide at the same width: 800 gives 450.
                    s.windowHeight = s.windowWidth * 9 / 16;
                    s.windowDisplayType = 1;
                    a.fullShape = 1;
                    a.wideOffered = true;
                    s.typeMiniNote = true;
                }
            }
        }
        // The format comes from the config, defaulting to X8R8G8B8; the refresh rate is always 60
        // here.
        a.wanted.format = GfxFormat(uint32_t(ConfigInt(u"Format", kGfxFmtX8R8G8B8)));
        a.wanted.refreshRate = 60;
        // A zero size or format falls back to the window size and the first listed format.
        if (a.wanted.width == 0 || a.wanted.height == 0 || a.wanted.format == 0) {
            a.wanted.width = uint32_t(s.windowWidth), a.wanted.height = uint32_t(s.windowHeight);
            a.wanted.refreshRate = 60;
            a.wanted.format = st.formats.empty() ? kGfxFmtX8R8G8B8 : st.formats.front();
        }
        if (!SelectDisplayMode(int(i), text, capacity)) return false;
    }
    return true;
}

// ---- present parameters and the window ---------------------------------------------------

int BuildPresentParams(int mode, int index) {
    // Holds paramLock so the size getters never see half-written parameters. Returns the mode
    // used: 0 for windowed, and 1 for any other value.
    State& s = S();
    CriticalSectionLock lock(s.paramLock);
    Adapter& a = s.adapters[size_t(index)];
    GfxPresentParams p;
    p.backBufferCount = 1;
    p.swapEffect = kGfxSwapDiscard;
    p.deviceWindow = Host().presentTarget;
    int result;
    if (mode == 0) {
        p.windowed = true;
        p.backBufferFormat = a.wanted.format;
        p.backBufferWidth = uint32_t(s.windowWidth);
        p.backBufferHeight = uint32_t(s.windowHeight);
        // Windowed back buffers take the window size; full screen takes the wanted mode and a
        // lockable back buffer.
        p.flags = kGfxPresentFlagVideo;
        a.displayType = s.windowDisplayType;
        result = 0;
    } else {
        p.windowed = false;
        p.backBufferFormat = a.wanted.format;
        p.backBufferWidth = a.wanted.width;
        p.backBufferHeight = a.wanted.height;
        p.refreshRate = a.wanted.refreshRate;
        p.flags = kGfxPresentFlagLockableBackBuffer | kGfxPresentFlagVideo;
        a.displayType = a.fullShape;
        result = 1;
    }
    a.params = p;
    // contentHeight follows the shape: a 1024-wide wide screen gives 576.
    a.screenWidth = int(p.backBufferWidth);
    a.contentHeight = ContentHeight(a.screenWidth, a.displayType);
    return result;
}

// Centres a w×h box on monitorEdges. A monitor spanning 1920..3840 with w = 800 gives x = 1520 +
// 960 = 2480.
void Centre(int w, int h, int* x, int* y) {
    const GfxRect& m = S().monitorEdges;
    *x = (m.right - w) / 2 + m.left / 2;
    *y = (m.bottom - h) / 2 + m.top / 2;
}

// Uses the current adapter's monitor and present parameters, so it must follow BuildPresentParams
// for that adapter.
void ApplyWindowMode(int mode) {
    State& s = S();
    GraphicBaseHost& h = Host();
    ConfigSetInt(u"WindowMode", mode);
    h.showWindow(kShowRestore);
    s.monitorEdges = s.adapters[size_t(s.current)].monitor;
    const GfxPresentParams& p = s.adapters[size_t(s.current)].params;
    int w = 0, hh = 0;
    // Full screen places the window at the monitor's top-left. posX/posY still receive the centred
    // position, and the flag is cleared.
    if (mode == 1) {
        h.setWindowStyle(kStyleFullScreen, 0);
        h.calcWindowSize(int(p.backBufferWidth), int(p.backBufferHeight), &w, &hh);
        Centre(w, hh, &s.posX, &s.posY);
        s.switchFlag = false;
        h.placeWindow(s.monitorEdges.left, s.monitorEdges.top, w, hh, true);
        return;
    }
    h.setWindowStyle(kStyleWindowed, 0);
    h.calcWindowSize(int(p.backBufferWidth), int(p.backBufferHeight), &w, &hh);
    // After a switch the window's own position is not read back, so it is centred instead.
    if (!s.switchFlag) {
        int x, y;
        if (h.getWindowTopLeft(&x, &y)) s.posX = x, s.posY = y;
    }
    if (s.posX == kUnsetPosition || s.posY == kUnsetPosition || s.switchFlag) {
        s.switchFlag = false;
        Centre(w, hh, &s.posX, &s.posY);
    }
    h.placeWindow(s.posX, s.posY, w, hh, false);
}

bool CreateDevices(char16_t* text, size_t capacity) {
    State& s = S();
    for (size_t i = 0; i < s.adapters.size(); ++i) {
        // Only the current adapter may start full screen; every other device is created windowed.
        int mode = int(i) == s.current ? s.windowMode : 0;
        int result = BuildPresentParams(mode, int(i));
        // Stores the normalised mode that BuildPresentParams returned.
        if (int(i) == s.current) s.windowMode = result;
        IGfxDevice* device = nullptr;
        if (GfxFailed(s.system->CreateDevice(uint32_t(i), &s.adapters[i].params, &device))) {
            Fail(text, capacity, -3, u"Failed to load DX3D device.");
            return false;
        }
        // The holder takes ownership of the created device.
        s.adapters[i].device.Attach(device);
    }
    ApplyWindowMode(s.windowMode);
    return true;
}

// Bit 1 marks UYVY and bit 2 marks YUY2. Texture support is tried first, then surfaces convertible
// to the display format; with neither, useYuv is turned off.
void DetectYuv() {
    State& s = S();
    s.yuvBits = 0;
    s.yuvTexture = false;
    if (!s.settings.useYuv) return;
    uint32_t i = uint32_t(s.current);
    GfxFormat display = s.adapters[i].wanted.format;
    if (GfxSucceeded(s.system->CheckDeviceFormat(i, display, 0, kGfxRtypeTexture, kGfxFmtUYVY)))
        s.yuvBits |= 1, s.yuvTexture = true;
    if (GfxSucceeded(s.system->CheckDeviceFormat(i, display, 0, kGfxRtypeTexture, kGfxFmtYUY2)))
        s.yuvBits |= 2, s.yuvTexture = true;
    if (!s.yuvBits) {
        auto usable = [&](GfxFormat f) {
            return GfxSucceeded(s.system->CheckDeviceFormat(i, display, 0, kGfxRtypeSurface, f)) &&
                   GfxSucceeded(s.system->CheckDeviceFormatConversion(i, f, display));
        };
        if (usable(kGfxFmtUYVY)) s.yuvBits |= 1;
        if (usable(kGfxFmtYUY2)) s.yuvBits |= 2;
    }
    if (!s.yuvBits) s.settings.useYuv = false;
}

IGfxDevice* CurrentDevice() {
    State& s = S();
    // Returns null before LoadAdapters fills the list and after Terminate.
    if (s.adapters.empty()) return nullptr;
    return s.adapters[size_t(s.current)].device.Get();
}

}  // namespace

DX9GraphicBase& DX9GraphicBase::Instance() {
    static DX9GraphicBase base;
    return base;
}

// Resets only the flags; adapters and devices are left to Initialize and Terminate.
void DX9GraphicBase::Start() {
    State& s = S();
    s.lastError = 0;
    s.initialised = false;
    s.lost = false;
    s.switchFlag = true;
    s.threadRendering = false;
}

void DX9GraphicBase::Stop() { Terminate(); }

void DX9GraphicBase::SetHost(const GraphicBaseHost& host) {
    State& s = S();
    // Clears hostComplete so the next Host() call completes the new host.
    s.host = host;
    s.hostComplete = false;
}

int32_t DX9GraphicBase::Initialize(char16_t* errorText, size_t capacity) {
    State& s = S();
    // Repeated calls return 1 without rereading anything.
    if (s.initialised) {
        s.lastError = 0;
        return 1;
    }
    // lastError stays -1 for any failure not given its own code below.
    s.lastError = -1;
    GraphicBaseHost& h = Host();
    std::u16string text;
    if (!h.readSettingsText(&text)) {
        Fail(errorText, capacity, -1, u"Failed to load properties information.");
        return 0;
    }
    ReadSettings(text);
    // The draw list exists before any device, so modules can register as soon as Initialize runs.
    s.drawList.Assign(new DXGraphicModuleList());
    s.system.Attach(h.createSystem());
    if (!s.system) {
        Fail(errorText, capacity, -1, u"Failed to load adapter list.");
        s.drawList.Reset();
        return 0;
    }
    auto cleanup = [&] {
        s.adapters.clear();
        s.system.Reset();
        s.drawList.Reset();
    };
    // Devices need the adapter list and selected modes, so LoadAdapters must come first; either
    // failure releases everything created so far.
    if (!LoadAdapters(errorText, capacity) || !CreateDevices(errorText, capacity)) {
        cleanup();
        return 0;
    }
    s.initialised = true;
    // Texture caps and YUV support are read for the current adapter only.
    ReadTextureCaps(s.adapters[size_t(s.current)].caps);
    DetectYuv();
    s.lastError = 0;
    return 1;
}

void DX9GraphicBase::Terminate() {
    State& s = S();
    // Takes renderMutex so no frame runs while the devices go away.
    if (!s.initialised) return;
    MutexLock lock(s.renderMutex);
    // In windowed mode the window position is read back first.
    if (s.windowMode == 0) {
        int x, y;
        if (Host().getWindowTopLeft(&x, &y)) s.posX = x, s.posY = y;
    }
    // Releases the held target and the draw list before the devices and the system.
    s.heldTarget.Reset();
    s.drawList.Reset();
    s.adapters.clear();
    s.system.Reset();
    s.initialised = false;
}

int32_t DX9GraphicBase::RenderFrame() {
    State& s = S();
    if (!s.initialised) return 0;
    // A lost device sleeps 100 ms outside the lock and then tries a reset, unless thread rendering
    // is set; either way the call reports 1.
    if (s.lost) {
        Host().sleep(100);
        MutexLock lock(s.renderMutex);
        if (!s.threadRendering) ResetDevice(s.windowMode);
        return 1;
    }
    MutexLock lock(s.renderMutex);
    IGfxDevice* device = CurrentDevice();
    if (!device) return 0;
    auto fail = [&] {
        // The render target is let go whatever step failed.
        s.heldTarget.Reset();
        s.lastError = -5;
        return 0;
    };
    // The target is held only for the frame and released after PostRender or on any failure.
    if (GfxFailed(device->GetRenderTarget(0, s.heldTarget.Address()))) return fail();
    // Draw-list steps report success in bit 0.
    if (!(s.drawList->PreRender() & 1)) return fail();
    device->Clear(0, nullptr, kGfxClearTarget, 0xFF000000u, 1.0f, 0);
    // When BeginScene fails, Render is skipped but PostRender and Present still run.
    if (GfxSucceeded(device->BeginScene())) {
        if (!(s.drawList->Render() & 1)) {
            device->EndScene();
            return fail();
        }
        device->EndScene();
    }
    if (!(s.drawList->PostRender() & 1)) return fail();
    s.heldTarget.Reset();
    // Only a device-lost result from Present marks the device lost for the next frame.
    if (device->Present(nullptr, nullptr) == kGfxErrDeviceLost) s.lost = true;
    return 1;
}

int DX9GraphicBase::IsFullScreen() {
    State& s = S();
    MutexLock lock(s.renderMutex);
    return s.windowMode;
}

int DX9GraphicBase::ChangeWindowMode(int mode) {
    State& s = S();
    // Returns the mode unchanged when not initialised or when windowed mode is not usable.
    if (!s.initialised || !s.settings.windowModeUseable) return s.windowMode;
    MutexLock lock(s.renderMutex);
    s.switchFlag = true;
    char16_t scratch[260];
    // Re-runs mode selection; its error text goes into scratch and is dropped.
    SelectDisplayMode(s.current, scratch, 260);
    ResetDevice(mode);
    return s.windowMode;
}

void DX9GraphicBase::ToggleDisplayType() {
    State& s = S();
    if (!s.initialised) return;
    const Settings& st = s.settings;
    Adapter& a = s.adapters[size_t(s.current)];
    // Toggles only a window whose height is exactly 3/4 or 9/16 of its width: 800×600 becomes
    // 800×450 and back, and other sizes are left alone.
    if (s.windowHeight == s.windowWidth * 3 / 4) {
        s.windowHeight = s.windowWidth * 9 / 16;
        s.windowDisplayType = 1;
        // With autoDisplay the full-screen mode stays as the monitor shape chose it.
        if (!st.autoDisplay) {
            a.wanted.width = uint32_t(s.typeMiniNote ? st.fullNoteWidth : st.fullWideWidth);
            a.wanted.height = uint32_t(s.typeMiniNote ? st.fullNoteHeight : st.fullWideHeight);
            a.fullShape = 1;
        }
    } else if (s.windowHeight == s.windowWidth * 9 / 16) {
        s.windowHeight = s.windowWidth * 3 / 4;
        s.windowDisplayType = 0;
        if (!st.autoDisplay) {
            a.wanted.width = uint32_t(st.displayWidth), a.wanted.height = uint32_t(st.displayHeight);
            a.fullShape = 0;
        }
    } else {
        return;
    }
    // Without windowed mode the new sizes are only stored; the device is not reset here.
    if (st.windowModeUseable) {
        MutexLock lock(s.renderMutex);
        s.switchFlag = true;
        char16_t scratch[260];
        SelectDisplayMode(s.current, scratch, 260);
        ResetDevice(s.windowMode);
    }
}

// A position never stored reads as kUnsetPosition.
void DX9GraphicBase::GetWindowPos(int* x, int* y) {
    if (x) *x = S().posX;
    if (y) *y = S().posY;
}

int32_t DX9GraphicBase::RegisterModule(DXGraphicModule* module, int key) {
    State& s = S();
    // Returns 0 when there is no draw list, before Initialize or after Terminate.
    return s.drawList ? s.drawList->Register(module, key) : 0;
}

int32_t DX9GraphicBase::UnregisterModule(DXGraphicModule* module) {
    State& s = S();
    return s.drawList ? s.drawList->Unregister(module) : 0;
}

void DX9GraphicBase::SetThreadRendering(int32_t on) {
    State& s = S();
    MutexLock lock(s.renderMutex);
    // While set, RenderFrame does not reset a lost device itself.
    s.threadRendering = on != 0;
}

IGfxDevice* DX9GraphicBase::GetDevice() { return CurrentDevice(); }

const GfxCaps* DX9GraphicBase::GetDeviceCaps() {
    State& s = S();
    // Points into adapters and dangles once the list is cleared.
    return s.adapters.empty() ? nullptr : &s.adapters[size_t(s.current)].caps;
}

int DX9GraphicBase::GetDisplayType() {
    State& s = S();
    CriticalSectionLock lock(s.paramLock);
    // Before adapters exist this reports the window's display type.
    return s.adapters.empty() ? s.windowDisplayType : s.adapters[size_t(s.current)].displayType;
}

int DX9GraphicBase::GetScreenWidth() {
    State& s = S();
    CriticalSectionLock lock(s.paramLock);
    return s.adapters.empty() ? 0 : s.adapters[size_t(s.current)].screenWidth;
}

int DX9GraphicBase::GetScreenHeight() {
    State& s = S();
    CriticalSectionLock lock(s.paramLock);
    // Reports the content height derived from width and shape, not the back-buffer height.
    return s.adapters.empty() ? 0 : s.adapters[size_t(s.current)].contentHeight;
}

bool DX9GraphicBase::IsDeviceLost() { return S().lost; }

int32_t DX9GraphicBase::ResetDevice(int mode) {
    State& s = S();
    if (!s.initialised) return 0;
    IGfxDevice* device = CurrentDevice();
    // Measured before windowMode is rewritten, so a mode change or pending switch still notifies
    // the host below.
    bool changed = mode != s.windowMode || s.switchFlag;
    // A device that is still lost returns 0 with lost left set, so a later call retries.
    if (device->TestCooperativeLevel() == kGfxErrDeviceLost) return 0;
    // Leaving windowed mode saves the window position for the return.
    if (s.windowMode == 0 && mode != 0) {
        int x, y;
        if (Host().getWindowTopLeft(&x, &y)) s.posX = x, s.posY = y;
    }
    s.windowMode = BuildPresentParams(mode, s.current);
    auto fail = [&] {
        // Any failed reset leaves the device lost, so the next frame or poll retries.
        s.lastError = -4;
        s.lost = true;
        return 0;
    };
    // The held target is released before modules drop their resources and the device resets.
    s.heldTarget.Reset();
    if (!(s.drawList->OnLostDevice() & 1)) return fail();
    if (GfxFailed(device->Reset(&s.adapters[size_t(s.current)].params))) return fail();
    // A failed dialog-box mode is only logged; the reset continues.
    if (GfxFailed(device->SetDialogBoxMode(true))) DebugOutput(u"SetDialogBoxMode:失敗\n");
    Host().sleep(50);
    if (!(s.drawList->OnResetDevice(device) & 1)) return fail();
    ApplyWindowMode(s.windowMode);
    s.lost = false;
    // Tells the host the new back-buffer size only when the mode or switch flag changed.
    if (changed) {
        const GfxPresentParams& p = s.adapters[size_t(s.current)].params;
        Host().screenSizeChanged(int(p.backBufferWidth), int(p.backBufferHeight));
    }
    return 1;
}

int32_t DX9GraphicBase::CheckAdapterChange() {
    State& s = S();
    if (!s.initialised) return 0;
    // The window's current top-left is the point tested against each monitor.
    if (s.windowMode == 0) {
        int x, y;
        if (Host().getWindowTopLeft(&x, &y)) s.posX = x, s.posY = y;
    }
    for (size_t i = 0; i < s.adapters.size(); ++i) {
        const GfxRect& m = s.adapters[i].monitor;
        // The first other adapter whose monitor contains that point becomes pending, and 1 is
        // returned.
        if (s.posX >= m.left && s.posX < m.right && s.posY >= m.top && s.posY < m.bottom && int(i) != s.current) {
            s.pendingAdapter = int(i);
            return 1;
        }
    }
    return 0;
}

int32_t DX9GraphicBase::SwitchAdapter() {
    State& s = S();
    if (!s.initialised) return 0;
    MutexLock lock(s.renderMutex);
    int next = s.pendingAdapter;
    if (next < 0 || size_t(next) >= s.adapters.size() || next == s.current) return 0;
    // Uses the device CreateDevices already made for that adapter; it is not reset, and the
    // modules rebuild their resources on it.
    IGfxDevice* device = s.adapters[size_t(next)].device.Get();
    if (device->TestCooperativeLevel() == kGfxErrDeviceLost) return 0;
    auto fail = [&] {
        s.lastError = -4;
        s.lost = true;  // the modules let their resources go; the next reset restores them
        return 0;
    };
    s.heldTarget.Reset();
    if (!(s.drawList->OnLostDevice() & 1)) return fail();
    Host().sleep(50);
    int previous = s.current;
    s.current = next;
    // On failure current reverts and pendingAdapter stays set, so a later call can retry.
    if (!(s.drawList->OnResetDevice(device) & 1)) {
        s.current = previous;
        return fail();
    }
    s.pendingAdapter = -1;
    ApplyWindowMode(s.windowMode);
    s.lost = false;
    return 1;
}

int32_t DX9GraphicBase::IsTypeMiniNote() { return S().typeMiniNote ? 1 : 0; }
int32_t DX9GraphicBase::IsAutoDisplaySetting() { return S().settings.autoDisplay ? 1 : 0; }

int32_t DX9GraphicBase::IsWideModeSelectable() {
    State& s = S();
    // Windowed mode always allows choosing wide.
    if (s.windowMode == 0) return 1;
    return !s.adapters.empty() && s.adapters[size_t(s.current)].wideOffered ? 1 : 0;
}

int32_t DX9GraphicBase::CanToggleFullScreen() {
    State& s = S();
    if (s.adapters.empty()) return 1;
    const Adapter& a = s.adapters[size_t(s.current)];
    // Only a wide display type depends on wideOffered; every other type allows toggling.
    return a.displayType == 1 ? (a.wideOffered ? 1 : 0) : 1;
}

void DX9GraphicBase::SetDialogBoxMode(int32_t on) {
    IGfxDevice* device = CurrentDevice();
    if (!device) return;
    if (GfxSucceeded(device->SetDialogBoxMode(on != 0))) {
        DebugPrintf(u"SetDialogBoxMode:%s\n", on ? u"ON" : u"OFF");
    } else {
        DebugOutput(u"SetDialogBoxMode:失敗\n");
    }
}

void DX9GraphicBase::MinimizeWindow() { Host().showWindow(kShowMinimized); }
void DX9GraphicBase::RestoreWindow() { Host().showWindow(kShowRestore); }

int32_t DX9GraphicBase::IsYuvSupported() { return S().yuvBits ? 1 : 0; }
int32_t DX9GraphicBase::IsYuvTextureSupported() { return S().yuvTexture ? 1 : 0; }

GfxFormat DX9GraphicBase::GetYuvFormat() {
    State& s = S();
    // UYVY is preferred when both formats work; with neither, the display format is returned.
    if (s.yuvBits & 1) return kGfxFmtUYVY;
    if (s.yuvBits & 2) return kGfxFmtYUY2;
    return GetDisplayFormat();
}

GfxFormat DX9GraphicBase::GetDisplayFormat() {
    State& s = S();
    // Before adapters exist this reports X8R8G8B8.
    return s.adapters.empty() ? kGfxFmtX8R8G8B8 : s.adapters[size_t(s.current)].wanted.format;
}

int32_t DX9GraphicBase::GetLastError() { return S().lastError; }
bool DX9GraphicBase::IsInitialized() { return S().initialised; }
Mutex& DX9GraphicBase::GetRenderMutex() { return S().renderMutex; }
int DX9GraphicBase::GetWindowWidth() { return S().windowWidth; }
int DX9GraphicBase::GetWindowHeight() { return S().windowHeight; }
int DX9GraphicBase::GetCurrentAdapter() { return S().current; }

// Needs an exact FullWide width and height in the wide list, which LoadAdapters fills only when
// wide modes are allowed.
bool DX9GraphicBase::HasExactWideMode(int adapter) {
    State& s = S();
    if (adapter < 0 || size_t(adapter) >= s.adapters.size()) return false;
    for (const auto& m : s.adapters[size_t(adapter)].wideModes)
        if (int(m.width) == s.settings.fullWideWidth && int(m.height) == s.settings.fullWideHeight) return true;
    return false;
}
