#pragma once
// Fixtures of the script-layer tests: an engine interface and a layer host in
// memory that record what the layer asks of them, a game folder of loose files
// and packs for the scripts, and a hand-driven clock for the layer's ticks.

#include <atomic>
#include <memory>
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
#include "tests/support/FakeEngine.h"

namespace layertest {

// The engine interface: the shared test engine, with the state, speed, modes
// and skip requests the layer reads or sets kept where its threads may read
// them while the test changes them.
class FakeEngine : public testsupport::FakeEngine {
public:
    std::atomic<int> state{1};
    std::atomic<float> speed{1.0f};
    std::atomic<int> speedIndex{0};
    std::atomic<int> listMode{0};
    std::atomic<int> paused{0};
    std::atomic<int> useEnglish{0};
    std::vector<bool> skipModeCalls;
    // Answers GetSelectResult (the route library reads the pick this way);
    // without it the engine answers its pick.
    FILMOBJ::BaseLayer* selectSource = nullptr;
    int getSelectResultCalls = 0;

    int GetSelectResult() override {
        ++getSelectResultCalls;
        return selectSource ? selectSource->GetSelectResult() : testsupport::FakeEngine::GetSelectResult();
    }
    int GetUseEnglish() override { return useEnglish; }
    void SetScriptListMode(int on) override {
        testsupport::FakeEngine::SetScriptListMode(on);
        listMode = on;
    }
    int GetScriptListMode() override { return listMode; }
    int IsPaused() override { return paused; }
    void SetSkipMode(bool on) override {
        testsupport::FakeEngine::SetSkipMode(on);
        skipModeCalls.push_back(on);
    }
    int GetState() override { return state; }
    float GetSpeed() override { return speed; }
    int GetSpeedIndex() override { return speedIndex; }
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
