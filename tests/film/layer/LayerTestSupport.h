#pragma once
// Fixtures of the script-layer tests: an engine interface and a layer host in
// memory that record what the layer asks of them, a game folder of loose files
// and packs for the scripts, and a hand-driven clock for the layer's ticks.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/film/data/FlagsHash.h"
#include "GameEngine/film/data/TextResource.h"
#include "GameEngine/film/layer/BaseLayer.h"
#include "GameEngine/film/layer/ILayerHost.h"
#include "GameEngine/film/layer/LayerFactory.h"
#include "GameEngine/film/objects/BgmSound.h"
#include "common/IEngine.h"
#include "platform/core/Thread.h"
#include "tests/film/objects/ObjectTestSupport.h"

namespace layertest {

// The engine interface: game flags in a map, and the state, speed, modes and
// skip requests the layer reads or sets.
class FakeEngine : public IEngine {
public:
    std::map<std::u16string, int> game;
    std::atomic<int> state{1};
    std::atomic<float> speed{1.0f};
    std::atomic<int> speedIndex{0};
    std::atomic<int> listMode{0};
    std::atomic<int> paused{0};
    std::atomic<int> english{0};
    std::vector<bool> skipModeCalls;
    // Answers GetSelectResult (the route library reads the pick this way).
    FILMOBJ::BaseLayer* selectSource = nullptr;
    int getSelectResultCalls = 0;

    int Game(const std::u16string& name) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = game.find(name);
        return it == game.end() ? 0 : it->second;
    }

    int AddRoutePoint(int, const char16_t*) override { return 1; }
    int GetSelectResult() override {
        ++getSelectResultCalls;
        return selectSource ? selectSource->GetSelectResult() : -1;
    }
    int GetGameInt(const char16_t* name) override {
        std::lock_guard<std::mutex> lock(m_lock);
        return game[name];
    }
    void SetGameInt(const char16_t* name, int value) override {
        std::lock_guard<std::mutex> lock(m_lock);
        game[name] = value;
    }
    int GetGameBool(const char16_t* name) override { return GetGameInt(name) ? -1 : 0; }
    void SetGameBool(const char16_t* name, int value) override { SetGameInt(name, value != 0); }
    int GetSystemBool(const char16_t*) override { return 0; }
    void SetSystemBool(const char16_t*, int) override {}
    int GetSystemInt(const char16_t*) override { return 0; }
    void SetSystemInt(const char16_t*, int) override {}
    void ClearGameFlags() override {
        std::lock_guard<std::mutex> lock(m_lock);
        game.clear();
    }
    void ClearBackLog() override {}
    void SetFeelingChanged(int) override {}
    int GetEditionMode() override { return 0; }
    void SetRouteEnd(int) override {}
    void AddScriptChangeLog() override {}
    IFile* OpenFile(const char16_t*) override { return nullptr; }
    int GetStartRequest() override { return -1; }
    void SetStartRequest(int) override {}
    void SetMenuRequest(int) override {}
    void PlaySystemSe(int) override {}
    void PlaySe(const char16_t*) override {}
    void DrawGlyph(void*, int, int, int, char16_t) override {}
    int GetUseEnglish() override { return english; }
    int GetUseAgate() override { return 0; }
    int GetBackLogType() override { return 0; }
    int GetBackLogKind(int) override { return 0; }
    int GetBackLogCount() override { return 0; }
    int GetBackLogText(int, char16_t*, int, char16_t*, int) override { return 0; }
    void SetVoiceVolume(float) override {}
    void SetCommentaryVolume(float) override {}
    void SetSeVolume(float) override {}
    void SetBgmVolume(float) override {}
    void SetMute(int) override {}
    int IsSkipAllowed() override { return 0; }
    int SetSpeed(int) override { return 1; }
    void SetScriptListMode(int on) override { listMode = on; }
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
    int IsEndClear(int) override { return 0; }
    int ApplyRenderStates() override { return 1; }
    int TogglePause() override { return 1; }
    int OpenMenu(int) override { return 1; }
    int ChangeScript(int) override { return 1; }
    int OpenReturnDialog(int) override { return 1; }
    int GetScriptListMode() override { return listMode; }
    int IsPaused() override { return paused; }
    void SetSkipMode(bool on) override { skipModeCalls.push_back(on); }
    bool IsSkipBlocked() override { return false; }
    int GetState() override { return state; }
    float GetSpeed() override { return speed; }
    int GetSpeedIndex() override { return speedIndex; }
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
    int GetFeelingChanged() override { return 0; }

private:
    std::mutex m_lock;
};

// The layer host: records every call the layer makes; the music handed over
// is deleted at the end as the engine's queue would.
class FakeHost : public FILM::ILayerHost {
public:
    FakeHost() { flags.Attach(FILM::FlagsHash::Create()); }

    void SetSelectPending(int on) override { pending = on; }
    void SetSelectShowing(int on) override { showing = on; }
    int GetScriptListMode() override { return engine ? engine->GetScriptListMode() : 0; }
    void SelectReadCheck() override { ++readChecks; }
    int GetSelectRead(int column) override { return column >= 0 && column < 3 ? read[column] : 0; }
    FILM::FlagsHash* GetGameFlags() override { return flags.Get(); }
    std::u16string GetScriptFolder() override { return folder; }
    bool IsUnicodeScript() override { return unicode; }
    bool IsSuperSkip() override { return superSkip; }
    bool IsBackSelect() override { return backSelect; }
    int GetJumpFlag() override { return jump; }
    int GetChangeKind() override { return changeKind; }
    void AddBackLogMessage(FILM::TextResource* table, int32_t id) override {
        char16_t name[256] = {}, text[1024] = {};
        if (table->Get(id, name, 256, text, 1024)) messages.emplace_back(name, text);
        else messages.emplace_back(u"?", u"?");
    }
    void SetBgmContinues(const std::u16string& name) override { continuing.push_back(name); }
    void QueueBgm(const std::u16string& name, float, FILMOBJ::BgmSound* music) override {
        queued.push_back(name);
        queuedMusic.emplace_back(music);
    }
    void StartQueuedBgm(uint32_t t) override { startQueued.push_back(t); }
    void CheckBgmEnd(uint32_t t, int) override { bgmEndChecks.push_back(t); }
    bool HasMotionDevice() override { return motionDevice; }
    void SetSomActive(int on) override { somActive = on; }
    void SomMove(int value, uint32_t stop) override { somMoves.push_back({value, int(stop)}); }
    void SomCheckEnd(uint32_t rel) override { somChecks.push_back(rel); }

    FakeEngine* engine = nullptr;
    IFaceHolder<FILM::FlagsHash> flags;
    std::u16string folder = u"Script/";
    bool unicode = false;
    std::atomic<bool> superSkip{false};
    bool backSelect = false;
    int jump = 0;
    int changeKind = 0;
    int pending = 0, showing = 0, readChecks = 0;
    int read[3] = {0, 0, 0};
    std::atomic<int> somActive{-1};
    bool motionDevice = false;
    // Speaker and text of each back-log message.
    std::vector<std::pair<std::u16string, std::u16string>> messages;
    std::vector<std::u16string> continuing;
    std::vector<std::u16string> queued;
    std::vector<std::unique_ptr<FILMOBJ::BgmSound>> queuedMusic;
    std::vector<uint32_t> startQueued, bgmEndChecks, somChecks;
    std::vector<std::pair<int, int>> somMoves;
};

// A program folder with the file system pointed at it (loose files, packs).
class GameFiles {
public:
    GameFiles();
    ~GameFiles();
    void Write(const std::string& relative, const std::string& bytes) const;
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // A pack "Packs/<base>.GPK" holding the files, opened as the program does.
    bool WritePack(const std::u16string& base, const std::vector<std::pair<std::u16string, std::string>>& files);

private:
    objtest::LooseFiles m_files;
};

constexpr uint32_t kLookAhead = 22;

// A layer made as the engine's factory makes it, released at the end.
struct LayerHandle {
    LayerHandle(FakeEngine& engine, FakeHost& host, uint32_t start = 0, float speed = 1.0f) {
        host.engine = &engine;
        layer = static_cast<FILMOBJ::BaseLayer*>(FILMOBJ::MakeBaseLayerFactory(&engine, &host)(start, speed));
    }
    ~LayerHandle() { layer->Release(); }
    LayerHandle(const LayerHandle&) = delete;
    LayerHandle& operator=(const LayerHandle&) = delete;
    FILMOBJ::BaseLayer* operator->() const { return layer; }
    // Loads name and waits (bounded) for the loader; PollLoad's answer.
    int LoadAndWait(const std::u16string& name) {
        layer->Load(name, 1.0f);
        for (int i = 0; i < 20000; ++i) {
            if (int r = layer->PollLoad()) return r;
            SleepMs(1);
        }
        return 0;
    }
    // One engine tick at clock t: the scheduled pass 22 ticks ahead, then the
    // real-time pass.
    void Tick(uint32_t t) {
        layer->Update(t + kLookAhead);
        layer->UpdateRealtime(t);
    }
    void TicksTo(uint32_t from, uint32_t to) {
        for (uint32_t t = from; t <= to; ++t) Tick(t);
    }
    FILMOBJ::BaseLayer* layer;
};

}  // namespace layertest
