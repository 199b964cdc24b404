#pragma once
// The engine around the save slots for the save tests: both flag stores, the
// back log, a main script slot that loads after a few polls, and a record of
// the calls; and a message-box sink that keeps what it was shown.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/IBackLogHost.h"
#include "GameEngine/film/savedata/SaveData.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"

namespace FILM::test {

// The engine around the save slots: both flag stores, the back log, a main
// script slot that loads after a few polls, and a record of the calls.
class FakeEngine : public ISaveDataHost, public IBackLogHost {
public:
    FakeEngine() {
        game.Attach(FlagsHash::Create());
        system.Attach(FlagsHash::Create());
        backLog.SetHost(this);
    }

    // ISaveDataHost
    void ReleaseMainScript() override { calls.push_back(u"Release"); }
    void LoadMainScript(int startFrame, std::u16string_view name, float version) override {
        calls.push_back(u"Load:" + std::u16string(name));
        loadStart = startFrame;
        loadedName = name;
        loadedVersion = version;
        loadedFlags.Attach(game->Clone());
        pollsLeft = pollsPerLoad;
    }
    int PollMainScript() override {
        ++polls;
        if (pollsLeft-- > 0) return 0;
        return failLoads ? -1 : 1;
    }
    std::u16string GetCurrentScriptName() override { return currentName; }
    void SetCurrentScriptName(std::u16string_view name) override { currentName = name; }
    float GetScriptVersion() override { return 1.0f; }
    bool UseEnglish() override { return english; }
    void RouteZeroReset() override { calls.push_back(u"ZeroReset"); }
    void ResetRouteLoad() override { calls.push_back(u"ResetRouteLoad"); }
    void ClearLoadingFlag() override { calls.push_back(u"ClearLoadingFlag"); }
    void WaitAfterLoad(uint32_t ms) override { calls.push_back(u"Wait" + Utf8ToWide(std::to_string(ms))); }

    // IBackLogHost
    void ClearGameFlags() override { game->Clear(); }
    int CopyGameFlags(const FlagsHash* source) override { return saves->CopyGameFlags(source); }
    void SetGameBool(std::u16string_view name, int value) override {
        FlagBase* f = game->Get(name);
        f->SetBool(value);
        f->Release();
    }
    int RestoreScript(std::u16string_view name, float version) override { return saves->RestoreScript(name, version); }
    int ReplayToScript(std::u16string_view name) override { return saves->ReplayToScript(name); }
    void LogMainScriptChange() override { backLog.AddScriptChange(loadedName, loadedVersion, loadedFlags.Get()); }
    float GetRouteVersion() override { return routeVersion; }
    int GetRouteLoad() override { return 0; }
    bool IsBackSelectRequested() override { return false; }
    void MinimizeMainWindow() override {}
    void RestoreMainWindow() override {}
    void SetWindowSubtitle(std::u16string_view) override {}

    static int Get(FlagsHash* store, std::u16string_view name) {
        FlagBase* f = store->Get(name);
        int v = f->GetInt();
        f->Release();
        return v;
    }
    static void Set(FlagsHash* store, std::u16string_view name, int value) {
        FlagBase* f = store->Get(name);
        f->SetInt(value);
        f->Release();
    }
    static std::u16string GetString(FlagsHash* store, std::u16string_view name) {
        FlagBase* f = store->Get(name);
        std::u16string v = f->GetString();
        f->Release();
        return v;
    }

    IFaceHolder<FlagsHash> game, system, loadedFlags;
    BackLog backLog;
    SaveData* saves = nullptr;
    std::vector<std::u16string> calls;
    std::u16string currentName, loadedName;
    float loadedVersion = 0.0f;
    float routeVersion = 1.0f;
    int loadStart = -1;
    int pollsPerLoad = 2, pollsLeft = 0, polls = 0;
    bool english = true;
    bool failLoads = false;
};

class QuietBoxes : public IMessageBoxSink {
public:
    int Show(std::u16string_view text, std::u16string_view, uint32_t) override {
        shown.emplace_back(text);
        return kIdOk;
    }
    std::vector<std::u16string> shown;
};

// A program folder of its own for one test, with its "Save" folder: "/" names
// it while the object lives, message boxes are kept and debug lines dropped.
// Removed with everything in it at the end.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ml_saves_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        root = pattern;
        std::filesystem::create_directories(root / "Save");
        SetModuleDirectory(Utf8ToWide(root.string()));
        previousBoxes = SetMessageBoxSink(&boxes);
        previousDebug = SetDebugSink([](std::u16string_view) {});
    }
    ~SaveFolder() {
        SetMessageBoxSink(previousBoxes);
        SetDebugSink(previousDebug);
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    std::filesystem::path root;  // empty when it could not be made
    QuietBoxes boxes;

private:
    IMessageBoxSink* previousBoxes = nullptr;
    DebugSink previousDebug;
};

// The names of a test's slot files, captions and flag file.
inline SaveSettings Names(std::u16string slots, std::u16string captions, std::u16string flags) {
    SaveSettings s;
    s.slotFileFormat = std::move(slots);
    s.captionFormat = std::move(captions);
    s.flagFileName = std::move(flags);
    return s;
}

// One start of the program over a save folder: a fresh engine whose saves use
// the given names.
struct Start {
    FakeEngine engine;
    SaveData saves{&engine, &engine.backLog, engine.game.Get(), engine.system.Get()};
    explicit Start(const SaveSettings& names) {
        engine.saves = &saves;
        saves.Configure(names);
    }
};

}  // namespace FILM::test
