#pragma once
// An in-memory engine for the route library's tests: game and system flag
// stores (get-or-create, booleans read as -1), a settable pick, a back log, the
// game files the library opens, and an ordered log of the calls it receives.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/IEngine.h"
#include "common/InterfaceBase.h"

namespace plotweave::test {

std::string Narrow(std::u16string_view text);

class MemoryFile final : public InterfaceBase<IFile> {
public:
    MemoryFile(std::u16string name, std::string bytes) : m_name(std::move(name)), m_bytes(std::move(bytes)) {}
    const char16_t* GetName() override { return m_name.c_str(); }
    uint32_t Read(void* buffer, uint32_t size) override {
        uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    bool Seek(uint64_t position) override {
        if (position > m_bytes.size()) return false;
        m_pos = position;
        return true;
    }
    bool SeekRelative(int64_t delta) override { return Seek(m_pos + delta); }
    uint64_t Tell() override { return m_pos; }
    uint64_t GetSize() override { return m_bytes.size(); }
    uint32_t GetAttribute() override { return 0; }
    FileHandleValue GetHandle() override { return kInvalidFileHandle; }

private:
    std::u16string m_name;
    std::string m_bytes;
    uint64_t m_pos = 0;
};

class FakeEngine final : public IEngine {
public:
    struct BackLogEntry {
        int kind;  // 1 script change, 3 route point
        std::u16string text;
    };

    // What the tests see and set.
    std::map<std::u16string, int> game;
    std::map<std::u16string, int> system;
    int pick = -1;
    bool scriptListMode = false;
    int feelingChanged = 0;
    int routeEnd = 0;
    std::vector<BackLogEntry> backLog;
    std::map<std::u16string, std::string> files;
    std::vector<std::string> calls;
    bool logCalls = false;

    int Game(const std::u16string& name) const {
        auto it = game.find(name);
        return it == game.end() ? 0 : it->second;
    }
    int System(const std::u16string& name) const {
        auto it = system.find(name);
        return it == system.end() ? 0 : it->second;
    }
    void SetPosition(int route, int scene) {
        game[u"ROUTE"] = route;
        game[u"SCENE"] = scene;
    }

    // ---- BlockSelect
    int AddRoutePoint(int point, const char16_t* scriptPath) override;
    int GetSelectResult() override {
        Log("GetSelectResult");
        return pick;
    }
    int GetGameInt(const char16_t* name) override {
        Log("GetGameInt", name);
        return game[name];
    }
    void SetGameInt(const char16_t* name, int value) override {
        Log("SetGameInt", name, value);
        game[name] = value;
    }
    int GetGameBool(const char16_t* name) override {
        Log("GetGameBool", name);
        return game[name] ? -1 : 0;
    }
    void SetGameBool(const char16_t* name, int value) override {
        Log("SetGameBool", name, value != 0);
        game[name] = value != 0;
    }
    int GetSystemBool(const char16_t* name) override {
        Log("GetSystemBool", name);
        return system[name] ? -1 : 0;
    }
    void SetSystemBool(const char16_t* name, int value) override {
        Log("SetSystemBool", name, value != 0);
        system[name] = value != 0;
    }
    int GetSystemInt(const char16_t* name) override {
        Log("GetSystemInt", name);
        return system[name];
    }
    void SetSystemInt(const char16_t* name, int value) override {
        Log("SetSystemInt", name, value);
        system[name] = value;
    }
    void ClearGameFlags() override { game.clear(); }
    void ClearBackLog() override {
        Log("ClearBackLog");
        backLog.clear();
    }
    void SetFeelingChanged(int flag) override {
        Log("SetFeelingChanged", nullptr, flag);
        feelingChanged = flag;
    }
    int GetEditionMode() override { return 0; }
    void SetRouteEnd(int flag) override {
        Log("SetRouteEnd", nullptr, flag);
        routeEnd = flag;
    }
    void AddScriptChangeLog() override {
        Log("AddScriptChangeLog");
        backLog.push_back({1, {}});
    }
    // ---- IInitF
    IFile* OpenFile(const char16_t* path) override;
    // ---- ISystem (not used by the route library)
    int GetStartRequest() override { return -1; }
    void SetStartRequest(int) override {}
    void SetMenuRequest(int) override {}
    void PlaySystemSe(int) override {}
    void PlaySe(const char16_t*) override {}
    void DrawGlyph(void*, int, int, int, char16_t) override {}
    int GetUseEnglish() override { return 0; }
    int GetUseAgate() override { return 0; }
    int GetBackLogType() override { return 1; }
    int GetBackLogKind(int) override { return 0; }
    int GetBackLogCount() override { return static_cast<int>(backLog.size()); }
    int GetBackLogText(int, char16_t*, int, char16_t*, int) override { return 0; }
    void SetVoiceVolume(float) override {}
    void SetCommentaryVolume(float) override {}
    void SetSeVolume(float) override {}
    void SetBgmVolume(float) override {}
    void SetMute(int) override {}
    int IsSkipAllowed() override { return 0; }
    int SetSpeed(int) override { return 1; }
    void SetScriptListMode(int on) override { scriptListMode = on != 0; }
    void SetReplayMode(int) override {}
    int GetReplayMode() override { return 0; }
    int GetSaveInfo(int, char16_t*, int, char16_t*, int, char16_t*, int) override { return 0; }
    int SaveGame(int, const char16_t*, const char16_t*, const char16_t*) override { return 0; }
    int AddScriptList(const char16_t*) override { return 1; }
    int GetInput(float[2], int*, int*, int*, int*, int*, int*, int*, int*, int*) override { return 1; }
    IFace* CreateObject(int) override { return nullptr; }
    void LogError(const char16_t*, const char16_t*) override {}
    int IsSamePoint(const float*, const float*) override { return 0; }
    int GetDisplayType() override { return 0; }
    int IsFullScreen() override { return 0; }
    int GetScreenWidth() override { return 800; }
    int GetContentHeight() override { return 600; }
    int GetTypeMiniNote() override { return 0; }
    int GetAutoDisplaySetting() override { return 0; }
    int CanSwitchWide() override { return 1; }
    int CanSwitchFullScreen() override { return 1; }
    int GetTextInput() override { return 0; }
    int OpenCommentDialog(const char16_t*) override { return 1; }
    void SetCommentaryMode(int) override {}
    int GetCommentaryMode() override { return 0; }
    int GetEditionValue() override { return 0; }
    int IsEndClear(int) override { return System(u"EndClear"); }
    int ApplyRenderStates() override { return 1; }
    // ---- IEngine (not used by the route library)
    int TogglePause() override { return 1; }
    int OpenMenu(int) override { return 1; }
    int ChangeScript(int) override { return 1; }
    int OpenReturnDialog(int) override { return 1; }
    int GetScriptListMode() override { return scriptListMode; }
    int IsPaused() override { return 0; }
    void SetSkipMode(bool) override {}
    bool IsSkipBlocked() override { return false; }
    int GetState() override { return 1; }
    float GetSpeed() override { return 1.0f; }
    int GetSpeedIndex() override { return 0; }
    void ToggleAutoMode() override {}
    void RequestBackSelect(bool) override {}
    int SetScriptName(const char16_t*) override { return 1; }
    void SetSuperSkip(bool) override {}
    const char16_t* GetLayerText() override { return nullptr; }
    bool GetAutoMode() override { return false; }
    int GetAutoModeStart() override { return 0; }
    bool IsSelectPending() override { return false; }
    int IsSelectShowing() override { return 0; }
    EngineCursorPos GetCursorPos() override { return {-1.0f, -1.0f}; }
    int GetInputState(int) override { return 0; }
    int IsCancelInput() override { return 0; }
    int GetUseMusicBox() override { return 0; }
    int GetFeelingChanged() override { return feelingChanged; }

private:
    void Log(const char* op, const char16_t* name = nullptr, int value = INT32_MIN);
};

}  // namespace plotweave::test
