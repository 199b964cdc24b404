#pragma once
// A stand-in for the program as the menu library sees it: an engine with
// in-memory flags, recorded calls and scripted input; small fake graphic
// objects and click maps; a device that accepts every call; a settings object.
// Screens are driven tick by tick through their Process.

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SystemMenu/MenuBase.h"
#include "common/IConfig.h"
#include "common/IEngine.h"
#include "common/InterfaceBase.h"
#include "tests/support/FakeEngine.h"

namespace menutest {

// A place on the content area, normalised for a 4:3 window of 800 x 600 (or a
// wide window of 800 x 450 when wide is set).
struct Point {
    float x, y;
};
inline Point CentreOf(const MENU::ItemRect& r, bool wide = false) {
    const float height = wide ? 450.0f : 600.0f;
    const float offset = wide ? 0.0f : 75.0f;
    return {(r.x + r.w / 2) / 800.0f, (r.y + offset + r.h / 2) / height};
}

class FakeEngine;

struct FakeFile : InterfaceBase<IFile> {
    std::u16string name;
    explicit FakeFile(std::u16string n) : name(std::move(n)) {}
    const char16_t* GetName() override { return name.c_str(); }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Seek(uint64_t) override { return true; }
    bool SeekRelative(int64_t) override { return true; }
    uint64_t Tell() override { return 0; }
    uint64_t GetSize() override { return 0; }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }
};

struct FakeFBuffer : InterfaceBase<IFBuffer> {
    std::u16string loadedFrom;
    int32_t Create(int32_t, int32_t, int32_t) override { return 1; }
    int32_t GetWidth() override { return 800; }
    int32_t GetHeight() override { return 450; }
    int32_t GetPitch() override { return 3200; }
    int32_t GetFormat() override { return kPixelFormatA8R8G8B8; }
    void* GetBits() override { return nullptr; }
    int32_t IsBottomUp() override { return 0; }
    int32_t LoadPNG(IFile* file) override {
        loadedFrom = file ? file->GetName() : u"";
        return file ? 1 : 0;
    }
    int32_t LoadBMP(IFile*) override { return 0; }
    int32_t MakeAlphaMask() override { return 1; }
    int32_t AdjustAlpha(uint8_t, int32_t) override { return 1; }
};

// Textures are 1024 x 512, so texture coordinates are x / 1024 and y / 512.
struct FakeTexture : InterfaceBase<ITexture> {
    FakeEngine* engine;
    int created = 0, invalidated = 0;
    explicit FakeTexture(FakeEngine* e) : engine(e) {}
    float GetU(float x) override { return x / 1024.0f; }
    float GetV(float y) override { return y / 512.0f; }
    int32_t GetWidth() override { return 1024; }
    int32_t GetHeight() override { return 512; }
    int32_t Create(int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t CreateFromFrameBuffer(IFBuffer*, int32_t) override;
    int32_t Invalidate() override {
        ++invalidated;
        return 1;
    }
    int32_t Restore() override { return 1; }
    int32_t Update(GfxRect*) override { return 1; }
    int32_t Lock(GfxRect*, void**, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
    int32_t Unlock() override { return 1; }
    IGfxTexture* GetD3DTexture() override { return nullptr; }
};

struct SpriteState {
    float x = 0, y = 0, w = 0, h = 0;
    float u = 0, v = 0, tw = 0, th = 0;  // texture rectangle, in pixels of the fake texture
};

// The sprite of a frame drawn with this texture corner (chip picture pixels),
// or null.
inline const SpriteState* FindSource(const std::vector<SpriteState>& frame, float u, float v) {
    for (const SpriteState& s : frame)
        if (std::fabs(s.u - u) < 0.01f && std::fabs(s.v - v) < 0.01f) return &s;
    return nullptr;
}

// Whether a frame holds a sprite with this texture corner.
inline bool DrawsSource(const std::vector<SpriteState>& frame, float u, float v) {
    return FindSource(frame, u, v) != nullptr;
}

struct FakeSprite : InterfaceBase<ISprite> {
    FakeEngine* engine;
    SpriteState state;
    int created = 0;
    explicit FakeSprite(FakeEngine* e) : engine(e) {}
    ~FakeSprite() override;
    int32_t Create(uint32_t, int32_t) override {
        ++created;
        return 1;
    }
    int32_t SetRect(float x, float y, float w, float h, float) override {
        state.x = x;
        state.y = y;
        state.w = w;
        state.h = h;
        return 1;
    }
    int32_t SetVertices(const float[4][2], float) override { return 1; }
    int32_t SetColor(GfxColor) override { return 1; }
    int32_t SetTexCoords(int32_t, float, float, float, float) override { return 1; }
    int32_t SetTexRect(int32_t, float u, float v, float w, float h) override {
        state.u = u * 1024.0f;
        state.v = v * 512.0f;
        state.tw = w * 1024.0f;
        state.th = h * 512.0f;
        return 1;
    }
    int32_t Draw() override;
};

// A click map made of rectangles on the content area, each with its region.
struct MapRegion {
    MENU::ItemRect rect;
    int region;
};

struct FakeCMap : InterfaceBase<ICMap> {
    FakeEngine* engine;
    std::u16string loadedFrom;
    std::vector<MapRegion> regions;
    explicit FakeCMap(FakeEngine* e) : engine(e) {}
    bool SetScreenSize(int32_t, int32_t) override { return true; }
    bool Load(IFile* file) override;
    int32_t HitTest(float x, float y) override;
};

struct InputScript {
    float cursor[2] = {0.99f, 0.99f};
    int left = 0, right = 0, wheel = 0, up = 0, down = 0, keyLeft = 0, keyRight = 0, decide = 0,
        cancel = 0;
};

// The shared test engine with what the menus look at: files that may be
// missing, graphic objects of the fakes above, scripted input, the display shape
// and the sounds, requests and settings the menus hand over.
class FakeEngine : public testsupport::FakeEngine {
public:
    // ---- what the test sets (the language and the start request are the shared engine's)
    std::set<std::u16string> missingFiles;
    std::map<std::u16string, std::vector<MapRegion>> clickMaps;  // by path
    bool textureCreateOk = true;
    // Pictures that open but make no texture (damaged files).
    std::set<std::u16string> brokenPictures;
    int displayType = 0, fullScreen = 0, miniNote = 0, autoDisplay = 0;
    int canSwitchWide = 1, canSwitchFull = 1, skipAllowed = 1;
    int endClear0 = 0, endClear1 = 0;
    InputScript input;

    // ---- what the test reads
    std::vector<std::u16string> opened;
    std::vector<std::u16string> logged;  // format with the argument after a '|'
    std::vector<int> sounds;
    std::vector<int> menuRequests;
    std::vector<int> speeds;
    std::vector<int> mutes;
    std::vector<std::pair<int, float>> volumes;  // kind (0 voice, 1 se, 2 bgm), value
    std::vector<SpriteState> draws;
    std::set<FakeSprite*> liveSprites;
    int liveObjects = 0;

    // Input of the next tick: a click at a place, keys, or the cursor only.
    void MoveTo(Point p) {
        input.cursor[0] = p.x;
        input.cursor[1] = p.y;
    }
    void ClickAt(Point p) {
        MoveTo(p);
        input.left = 1;
    }
    // The display shape the menus lay themselves out for: 4:3 or wide, in a
    // window or full screen, and the full-screen scale of the mini note.
    void SetDisplayShape(int wide, int full, int mini) {
        displayType = wide;
        fullScreen = full;
        miniNote = mini;
    }

    // ---- IEngine
    // Every file exists (empty) unless listed as missing; each open is recorded.
    IFile* OpenFile(const char16_t* path) override {
        opened.push_back(path);
        if (missingFiles.count(path)) return nullptr;
        auto* f = new FakeFile(path);
        f->AddRef();
        return f;
    }
    void SetMenuRequest(int code) override { menuRequests.push_back(code); }
    void PlaySystemSe(int kind) override { sounds.push_back(kind); }
    void SetVoiceVolume(float v) override { volumes.push_back({0, v}); }
    void SetSeVolume(float v) override { volumes.push_back({1, v}); }
    void SetBgmVolume(float v) override { volumes.push_back({2, v}); }
    void SetMute(int m) override { mutes.push_back(m); }
    int IsSkipAllowed() override { return skipAllowed; }
    int SetSpeed(int index) override {
        speeds.push_back(index);
        return 1;
    }
    int GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up, int* down,
                 int* left, int* right, int* decide, int* cancel) override {
        position[0] = input.cursor[0];
        position[1] = input.cursor[1];
        *leftClick = input.left;
        *rightClick = input.right;
        *wheel = input.wheel;
        *up = input.up;
        *down = input.down;
        *left = input.keyLeft;
        *right = input.keyRight;
        *decide = input.decide;
        *cancel = input.cancel;
        input.left = input.right = input.wheel = input.up = input.down = 0;
        input.keyLeft = input.keyRight = input.decide = input.cancel = 0;
        return 1;
    }
    IFace* CreateObject(int kind) override {
        switch (kind) {
            case 0: return new FakeTexture(this);
            case 3: {
                auto* s = new FakeSprite(this);
                liveSprites.insert(s);
                return s;
            }
            case 4: return new FakeFBuffer();
            case 5: return new FakeCMap(this);
            default: return nullptr;
        }
    }
    void LogError(const char16_t* format, const char16_t* argument) override {
        logged.push_back(std::u16string(format) + u"|" + argument);
    }
    int IsSamePoint(const float* a, const float* b) override {
        return std::fabs(a[0] - b[0]) == 0 || std::fabs(a[1] - b[1]) == 0 ? 1 : 0;
    }
    int GetDisplayType() override { return displayType; }
    int IsFullScreen() override { return fullScreen; }
    int GetScreenWidth() override { return displayType && fullScreen ? 1280 : 800; }
    int GetContentHeight() override { return displayType && fullScreen ? 720 : 450; }
    int GetTypeMiniNote() override { return miniNote; }
    int GetAutoDisplaySetting() override { return autoDisplay; }
    int CanSwitchWide() override { return canSwitchWide; }
    int CanSwitchFullScreen() override { return canSwitchFull; }
    int IsEndClear(int which) override { return which ? endClear1 : endClear0; }
    EngineCursorPos GetCursorPos() override { return {input.cursor[0], input.cursor[1]}; }
};

inline int32_t FakeTexture::CreateFromFrameBuffer(IFBuffer* buffer, int32_t) {
    if (!engine->textureCreateOk) return 0;
    // (A test engine may hand out frame buffers of its own.)
    if (auto* fake = dynamic_cast<FakeFBuffer*>(buffer); fake && engine->brokenPictures.count(fake->loadedFrom))
        return 0;
    ++created;
    return 1;
}

inline FakeSprite::~FakeSprite() { engine->liveSprites.erase(this); }

inline int32_t FakeSprite::Draw() {
    engine->draws.push_back(state);
    return 1;
}

inline bool FakeCMap::Load(IFile* file) {
    if (!file) return false;
    loadedFrom = file->GetName();
    auto it = engine->clickMaps.find(loadedFrom);
    if (it != engine->clickMaps.end()) regions = it->second;
    return true;
}

// Regions are laid out for the display the engine shows when hit-tested.
inline int32_t FakeCMap::HitTest(float x, float y) {
    if (regions.empty()) return -1;
    const bool wide = engine->displayType != 0;
    for (const MapRegion& r : regions) {
        Point c0 = CentreOf({r.rect.x, r.rect.y, 0, 0, 0, 0}, wide);
        Point c1 = CentreOf({r.rect.x + r.rect.w, r.rect.y + r.rect.h, 0, 0, 0, 0}, wide);
        if (x >= c0.x && x < c1.x && y >= c0.y && y < c1.y) return r.region;
    }
    return 0;
}

// A device that accepts every call and remembers the bound texture count.
struct FakeDevice : IGfxDevice {
    int setTextureCalls = 0;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    GfxResult TestCooperativeLevel() override { return kGfxOk; }
    GfxResult Reset(GfxPresentParams*) override { return kGfxOk; }
    GfxResult Present(const GfxRect*, const GfxRect*) override { return kGfxOk; }
    GfxResult GetDeviceCaps(GfxCaps*) override { return kGfxOk; }
    GfxResult SetDialogBoxMode(bool) override { return kGfxOk; }
    GfxResult CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, GfxFormat, GfxPool,
                            IGfxTexture**) override {
        return kGfxErrNotAvailable;
    }
    GfxResult CreateOffscreenPlainSurface(uint32_t, uint32_t, GfxFormat, GfxPool, IGfxSurface**) override {
        return kGfxErrNotAvailable;
    }
    GfxResult GetBackBuffer(IGfxSurface**) override { return kGfxErrNotAvailable; }
    GfxResult GetRenderTarget(uint32_t, IGfxSurface**) override { return kGfxErrNotAvailable; }
    GfxResult SetRenderTarget(uint32_t, IGfxSurface*) override { return kGfxOk; }
    GfxResult GetRenderTargetData(IGfxSurface*, IGfxSurface*) override { return kGfxOk; }
    GfxResult StretchRect(IGfxSurface*, const GfxRect*, IGfxSurface*, const GfxRect*, GfxTextureFilter) override {
        return kGfxOk;
    }
    GfxResult Clear(uint32_t, const GfxRect*, uint32_t, GfxColor, float, uint32_t) override { return kGfxOk; }
    GfxResult BeginScene() override { return kGfxOk; }
    GfxResult EndScene() override { return kGfxOk; }
    GfxResult SetRenderState(GfxRenderState, uint32_t) override { return kGfxOk; }
    GfxResult GetRenderState(GfxRenderState, uint32_t*) override { return kGfxOk; }
    GfxResult SetSamplerState(uint32_t, GfxSamplerState, uint32_t) override { return kGfxOk; }
    GfxResult GetSamplerState(uint32_t, GfxSamplerState, uint32_t*) override { return kGfxOk; }
    GfxResult SetTextureStageState(uint32_t, GfxTextureStageState, uint32_t) override { return kGfxOk; }
    GfxResult GetTextureStageState(uint32_t, GfxTextureStageState, uint32_t*) override { return kGfxOk; }
    GfxResult SetTexture(uint32_t, IGfxTexture*) override {
        ++setTextureCalls;
        return kGfxOk;
    }
    GfxResult GetTexture(uint32_t, IGfxTexture** t) override {
        *t = nullptr;
        return kGfxOk;
    }
    GfxResult SetFVF(uint32_t) override { return kGfxOk; }
    GfxResult GetFVF(uint32_t*) override { return kGfxOk; }
    GfxResult DrawPrimitiveUP(GfxPrimitiveType, uint32_t, const void*, uint32_t) override { return kGfxOk; }
    GfxResult CreateStateBlock(GfxStateBlockType, IGfxStateBlock**) override { return kGfxErrNotAvailable; }
    GfxResult BeginStateBlock() override { return kGfxOk; }
    GfxResult EndStateBlock(IGfxStateBlock**) override { return kGfxErrNotAvailable; }
};

// A settings object in memory that records the order of its writes.
struct FakeConfig : IConfig {
    std::map<std::u16string, int> ints;
    std::map<std::u16string, float> floats;
    std::map<std::u16string, std::u16string> strings;
    std::vector<std::u16string> writes;
    int saves = 0;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool Save() override {
        ++saves;
        return true;
    }
    std::u16string GetString(const char16_t* key, const char16_t* def) override {
        auto it = strings.find(key);
        return it == strings.end() ? def : it->second;
    }
    int32_t GetBool(const char16_t* key, int32_t def) override {
        auto it = ints.find(key);
        return it == ints.end() ? def : (it->second ? -1 : 0);
    }
    int32_t GetInt(const char16_t* key, int32_t def) override {
        auto it = ints.find(key);
        return it == ints.end() ? def : it->second;
    }
    float GetFloat(const char16_t* key, float def) override {
        auto it = floats.find(key);
        return it == floats.end() ? def : it->second;
    }
    int32_t SetString(const char16_t* key, const char16_t* value) override {
        strings[key] = value;
        return 1;
    }
    int32_t SetBool(const char16_t* key, int32_t v) override {
        ints[key] = v ? 1 : 0;
        writes.push_back(key);
        return 1;
    }
    int32_t SetInt(const char16_t* key, int32_t v) override {
        ints[key] = v;
        writes.push_back(key);
        return 1;
    }
    int32_t SetFloat(const char16_t* key, float v) override {
        floats[key] = v;
        writes.push_back(key);
        return 1;
    }
};

}  // namespace menutest
