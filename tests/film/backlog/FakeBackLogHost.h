/*
 * Implements IBackLogHost over a FlagsHash called game and records named events in calls, so tests
 * can count them with CountCalls. RestoreScript stores the script name and version and clones the
 * game flags into loadedFlags. LogMainScriptChange then passes those three values back into the
 * attached BackLog, so RestoreScript must come first for that change to carry the restored values.
 * Setting failLoads makes restore and replay return 0, though the call is still recorded first.
 */
#pragma once
// An engine stand-in for the back log: a real game-flag store, a main script
// slot that "loads" whatever it is asked (or fails on request), and a record of
// every call the back log makes.

#include <string>
#include <vector>

#include "GameEngine/film/backlog/BackLog.h"
#include "GameEngine/film/backlog/IBackLogHost.h"
#include "GameEngine/film/data/FlagsHash.h"
#include "common/IFaceHolder.h"

namespace FILM::test {

class FakeBackLogHost : public IBackLogHost {
public:
    // The back log pointer may be null; then LogMainScriptChange only records the call.
    explicit FakeBackLogHost(BackLog* log = nullptr) : backLog(log) { game.Attach(FlagsHash::Create()); }

    void ClearGameFlags() override {
        calls.push_back(u"ClearGameFlags");
        game->Clear();
    }
    int CopyGameFlags(const FlagsHash* source) override {
        calls.push_back(u"CopyGameFlags");
        return game->CopyFrom(source) ? 1 : 0;
    }
    // These flag setters and getters leave calls untouched, so CountCalls sees only the named
    // events.
    void SetGameBool(std::u16string_view name, int value) override {
        // Each Get here is paired with a Release once the flag has been used.
        FlagBase* f = game->Get(name);
        f->SetBool(value);
        f->Release();
    }
    int RestoreScript(std::u16string_view name, float version) override {
        calls.push_back(u"RestoreScript:" + std::u16string(name));
        loadedName = name;
        loadedVersion = version;
        // The loaded layer takes its own copy of the game flags.
        loadedFlags.Attach(game->Clone());
        // The call, name, version and cloned flags are all stored before the result is chosen, so
        // a test can inspect them even after a refused load.
        return failLoads ? 0 : 1;
    }
    int ReplayToScript(std::u16string_view name) override {
        calls.push_back(u"ReplayToScript:" + std::u16string(name));
        return failLoads ? 0 : 1;
    }
    void LogMainScriptChange() override {
        calls.push_back(u"LogMainScriptChange");
        if (backLog) backLog->AddScriptChange(loadedName, loadedVersion, loadedFlags.Get());
    }
    float GetRouteVersion() override { return routeVersion; }
    int GetRouteLoad() override { return routeLoad; }
    bool IsBackSelectRequested() override { return backSelect; }
    bool UseEnglish() override { return english; }
    void MinimizeMainWindow() override { calls.push_back(u"Minimize"); }
    void RestoreMainWindow() override { calls.push_back(u"Restore"); }
    void SetWindowSubtitle(std::u16string_view text) override { subtitle = text; }

    int GetGameInt(std::u16string_view name) {
        FlagBase* f = game->Get(name);
        int v = f->GetInt();
        f->Release();
        return v;
    }
    void SetGameInt(std::u16string_view name, int value) {
        FlagBase* f = game->Get(name);
        f->SetInt(value);
        f->Release();
    }
    // Only exact matches are counted, so restore and replay calls must be given with their script,
    // as in "RestoreScript:main".
    size_t CountCalls(std::u16string_view call) const {
        size_t n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    BackLog* backLog;
    IFaceHolder<FlagsHash> game;
    IFaceHolder<FlagsHash> loadedFlags;
    std::u16string loadedName;
    float loadedVersion = 0.0f;
    std::vector<std::u16string> calls;
    std::u16string subtitle;
    // By default the route version is 1.0 and the route load is 0. No back-select is requested,
    // text is English, and loads succeed.
    float routeVersion = 1.0f;
    int routeLoad = 0;
    bool backSelect = false;
    bool english = true;
    bool failLoads = false;
};

}  // namespace FILM::test
