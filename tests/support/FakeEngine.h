#pragma once
// An in-memory engine for every test that talks to the engine interface: game and
// system flag stores (get-or-create, booleans read as -1 or 0), a settable pick,
// a back log of route points and script changes, game files served from memory,
// the modes and requests the engine stores, and a log of the calls it receives.
//
// Every operation is virtual: a folder's own engine derives from this one and
// overrides what its tests look at (input, graphic objects, engine state...).
// The flag stores, the back log and the call log are guarded by one lock, so an
// engine thread may call in while the test reads through Game and System; the
// public fields are for the test to set and read while no other thread calls in.

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/IEngine.h"
#include "tests/support/MemoryFile.h"

namespace testsupport {

// ASCII of a UTF-16 text, '?' for anything else (for messages and the call log).
inline std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// What the tests set and read; a copy of an engine copies all of it.
struct FakeEngineState {
    struct BackLogLine {
        int kind;  // kBackLogScriptChange or kBackLogRoutePoint
        std::u16string text;
    };
    static constexpr int kBackLogScriptChange = 1;
    static constexpr int kBackLogRoutePoint = 3;

    std::map<std::u16string, int> game;
    std::map<std::u16string, int> system;
    int pick = -1;  // what GetSelectResult answers
    bool scriptListMode = false;
    std::vector<std::u16string> scriptList;
    int feelingChanged = 0;
    int routeEnd = 0;
    int startRequest = -1;
    int replayMode = 0;
    int commentaryMode = 0;
    int english = 0;
    bool endBackground = true;  // IsEndClear(0) reads "EndClear" only while set
    std::vector<BackLogLine> backLog;
    std::map<std::u16string, std::string> files;  // what OpenFile finds, by path
    // Every operation that changes something, and the flag and pick reads, as
    // "Name arg arg" (texts narrowed, booleans 0 or 1), while logCalls is on.
    std::vector<std::string> calls;
    bool logCalls = false;
};

class FakeEngine : public IEngine, public FakeEngineState {
public:
    FakeEngine() = default;
    FakeEngine(const FakeEngine& other) : IEngine(), FakeEngineState() { *this = other; }
    FakeEngine& operator=(const FakeEngine& other) {
        if (this != &other) {
            std::scoped_lock lock(m_lock, other.m_lock);
            static_cast<FakeEngineState&>(*this) = other;
        }
        return *this;
    }
    virtual ~FakeEngine() = default;

    // A flag's value without creating it (0 when missing).
    int Game(const std::u16string& name) const;
    int System(const std::u16string& name) const;
    // The story position the route library reads.
    void SetPosition(int route, int scene);

    // ---- BlockSelect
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
    int GetEditionMode() override { return 0; }
    void SetRouteEnd(int flag) override;
    void AddScriptChangeLog() override;
    // ---- IInitF: a new MemoryFile over files[path], null when there is none.
    IFile* OpenFile(const char16_t* path) override;
    // ---- ISystem
    int GetStartRequest() override { return startRequest; }
    void SetStartRequest(int request) override;
    void SetMenuRequest(int code) override { Log("SetMenuRequest", code); }
    void PlaySystemSe(int kind) override { Log("PlaySystemSe", kind); }
    void PlaySe(const char16_t* file) override { Log("PlaySe", file); }
    void DrawGlyph(void*, int, int, int, char16_t) override {}
    int GetUseEnglish() override { return english; }
    int GetUseAgate() override { return 0; }
    int GetBackLogType() override { return 1; }
    int GetBackLogKind(int) override { return 0; }
    int GetBackLogCount() override;
    int GetBackLogText(int, char16_t*, int, char16_t*, int) override { return 0; }
    void SetVoiceVolume(float volume) override { Log("SetVoiceVolume", volume); }
    void SetCommentaryVolume(float volume) override { Log("SetCommentaryVolume", volume); }
    void SetSeVolume(float volume) override { Log("SetSeVolume", volume); }
    void SetBgmVolume(float volume) override { Log("SetBgmVolume", volume); }
    void SetMute(int mute) override { Log("SetMute", mute); }
    int IsSkipAllowed() override { return 0; }
    int SetSpeed(int index) override;
    void SetScriptListMode(int on) override;
    void SetReplayMode(int on) override;
    int GetReplayMode() override { return replayMode; }
    int GetSaveInfo(int, char16_t*, int, char16_t*, int, char16_t*, int) override { return 0; }
    int SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) override;
    int AddScriptList(const char16_t* script) override;
    int GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up, int* down, int* left,
                 int* right, int* decide, int* cancel) override;
    IFace* CreateObject(int) override { return nullptr; }
    void LogError(const char16_t* format, const char16_t* argument) override { Log("LogError", format, argument); }
    int IsSamePoint(const float* a, const float* b) override { return a[0] == b[0] && a[1] == b[1] ? 1 : 0; }
    int GetDisplayType() override { return 0; }
    int IsFullScreen() override { return 0; }
    int GetScreenWidth() override { return 800; }
    int GetContentHeight() override { return 600; }
    int GetTypeMiniNote() override { return 0; }
    int GetAutoDisplaySetting() override { return 0; }
    int CanSwitchWide() override { return 1; }
    int CanSwitchFullScreen() override { return 1; }
    int GetTextInput() override { return 0; }
    int OpenCommentDialog(const char16_t* oldComment) override;
    void SetCommentaryMode(int on) override;
    int GetCommentaryMode() override { return commentaryMode; }
    int GetEditionValue() override { return 0; }
    int IsEndClear(int which) override;
    int ApplyRenderStates() override { return 1; }
    // ---- IEngine
    int TogglePause() override;
    int OpenMenu(int type) override;
    int ChangeScript(int kind) override;
    int OpenReturnDialog(int kind) override;
    int GetScriptListMode() override { return scriptListMode ? 1 : 0; }
    int IsPaused() override { return 0; }
    void SetSkipMode(bool on) override { Log("SetSkipMode", on); }
    bool IsSkipBlocked() override { return false; }
    int GetState() override { return 1; }
    float GetSpeed() override { return 1.0f; }
    int GetSpeedIndex() override { return 0; }
    void ToggleAutoMode() override { Log("ToggleAutoMode"); }
    void RequestBackSelect(bool search) override { Log("RequestBackSelect", search); }
    int SetScriptName(const char16_t* name) override;
    void SetSuperSkip(bool on) override { Log("SetSuperSkip", on); }
    const char16_t* GetLayerText() override { return u""; }
    bool GetAutoMode() override { return false; }
    int GetAutoModeStart() override { return 0; }
    bool IsSelectPending() override { return false; }
    int IsSelectShowing() override { return 0; }
    EngineCursorPos GetCursorPos() override { return {-1.0f, -1.0f}; }
    int GetInputState(int) override { return 0; }
    int IsCancelInput() override { return 0; }
    int GetUseMusicBox() override { return 0; }
    int GetFeelingChanged() override;

protected:
    // Adds "op arg arg" to the call log while logCalls is on.
    template <typename... Args>
    void Log(const char* op, const Args&... args) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!logCalls) return;
        std::string line = op;
        ((line += ' ', line += Arg(args)), ...);
        calls.push_back(std::move(line));
    }
    static std::string Arg(const char16_t* text) { return text ? Narrow(text) : "(null)"; }
    static std::string Arg(int value) { return std::to_string(value); }
    static std::string Arg(bool value) { return value ? "1" : "0"; }
    static std::string Arg(float value);

    // Guards the flag stores, the back log and the call log; overrides may take it.
    mutable std::recursive_mutex m_lock;
};

// ---- Definitions (header only, so a test binary needs nothing but the include).
inline std::string FakeEngine::Arg(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

inline int FakeEngine::Game(const std::u16string& name) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = game.find(name);
    return it == game.end() ? 0 : it->second;
}

inline int FakeEngine::System(const std::u16string& name) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = system.find(name);
    return it == system.end() ? 0 : it->second;
}

inline void FakeEngine::SetPosition(int route, int scene) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    game[u"ROUTE"] = route;
    game[u"SCENE"] = scene;
}

// ---- BlockSelect -------------------------------------------------------------

inline int FakeEngine::AddRoutePoint(int point, const char16_t* scriptPath) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("AddRoutePoint", point, scriptPath);
    // The engine refuses route points while it plays a list.
    if (scriptListMode) return 0;
    char name[16];
    std::snprintf(name, sizeof name, "SP%03d", point);
    const std::u16string flag(name, name + std::char_traits<char>::length(name));
    backLog.push_back({kBackLogRoutePoint, scriptPath ? scriptPath : u""});
    game[flag] = 1;
    system[flag] = 1;
    return 1;
}

inline int FakeEngine::GetSelectResult() {
    Log("GetSelectResult");
    return pick;
}

inline int FakeEngine::GetGameInt(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("GetGameInt", name);
    return game[name];
}

inline void FakeEngine::SetGameInt(const char16_t* name, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetGameInt", name, value);
    game[name] = value;
}

inline int FakeEngine::GetGameBool(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("GetGameBool", name);
    return game[name] ? -1 : 0;
}

inline void FakeEngine::SetGameBool(const char16_t* name, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetGameBool", name, value != 0);
    game[name] = value != 0;
}

inline int FakeEngine::GetSystemBool(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("GetSystemBool", name);
    return system[name] ? -1 : 0;
}

inline void FakeEngine::SetSystemBool(const char16_t* name, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetSystemBool", name, value != 0);
    system[name] = value != 0;
}

inline int FakeEngine::GetSystemInt(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("GetSystemInt", name);
    return system[name];
}

inline void FakeEngine::SetSystemInt(const char16_t* name, int value) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetSystemInt", name, value);
    system[name] = value;
}

inline void FakeEngine::ClearGameFlags() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("ClearGameFlags");
    game.clear();
}

inline void FakeEngine::ClearBackLog() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("ClearBackLog");
    backLog.clear();
}

inline void FakeEngine::SetFeelingChanged(int flag) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetFeelingChanged", flag);
    feelingChanged = flag;
}

inline void FakeEngine::SetRouteEnd(int flag) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("SetRouteEnd", flag);
    routeEnd = flag;
}

inline void FakeEngine::AddScriptChangeLog() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Log("AddScriptChangeLog");
    backLog.push_back({kBackLogScriptChange, {}});
}

inline IFile* FakeEngine::OpenFile(const char16_t* path) {
    Log("OpenFile", path);
    if (!path) return nullptr;
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    auto* file = new MemoryFile(path, it->second);
    file->AddRef();
    return file;
}

// ---- ISystem -----------------------------------------------------------------

inline void FakeEngine::SetStartRequest(int request) {
    Log("SetStartRequest", request);
    startRequest = request;
}

inline int FakeEngine::GetBackLogCount() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return static_cast<int>(backLog.size());
}

inline int FakeEngine::SetSpeed(int index) {
    Log("SetSpeed", index);
    return 1;
}

inline void FakeEngine::SetScriptListMode(int on) {
    Log("SetScriptListMode", on);
    scriptListMode = on != 0;
}

inline void FakeEngine::SetReplayMode(int on) {
    Log("SetReplayMode", on);
    replayMode = on;
}

inline int FakeEngine::SaveGame(int slot, const char16_t* date, const char16_t* chapter, const char16_t* comment) {
    Log("SaveGame", slot, date, chapter, comment);
    return 1;
}

inline int FakeEngine::AddScriptList(const char16_t* script) {
    Log("AddScriptList", script);
    scriptList.push_back(script ? script : u"");
    scriptListMode = true;
    return 1;
}

inline int FakeEngine::GetInput(float position[2], int* leftClick, int* rightClick, int* wheel, int* up, int* down,
                         int* left, int* right, int* decide, int* cancel) {
    // No input at all: the cursor nowhere, nothing pressed.
    position[0] = position[1] = -1.0f;
    for (int* latch : {leftClick, rightClick, wheel, up, down, left, right, decide, cancel})
        if (latch) *latch = 0;
    return 1;
}

inline int FakeEngine::OpenCommentDialog(const char16_t* oldComment) {
    Log("OpenCommentDialog", oldComment);
    return 1;
}

inline void FakeEngine::SetCommentaryMode(int on) {
    Log("SetCommentaryMode", on);
    commentaryMode = on;
}

inline int FakeEngine::IsEndClear(int which) {
    if (which == 0 && !endBackground) return 0;
    return System(u"EndClear") != 0 ? 1 : 0;
}

// ---- IEngine -----------------------------------------------------------------

inline int FakeEngine::TogglePause() {
    Log("TogglePause");
    return 1;
}

inline int FakeEngine::OpenMenu(int type) {
    Log("OpenMenu", type);
    return 1;
}

inline int FakeEngine::ChangeScript(int kind) {
    Log("ChangeScript", kind);
    return 1;
}

inline int FakeEngine::OpenReturnDialog(int kind) {
    Log("OpenReturnDialog", kind);
    return 1;
}

inline int FakeEngine::SetScriptName(const char16_t* name) {
    Log("SetScriptName", name);
    return 1;
}

inline int FakeEngine::GetFeelingChanged() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return feelingChanged;
}

}  // namespace testsupport
