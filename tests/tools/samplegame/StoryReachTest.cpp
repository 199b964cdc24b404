// The sample story as a player meets it: the route library loaded by name, as
// the program loads it, reads the sample's own feeling and threshold settings
// and is played from a new game through every choice a player can make (either
// answer, or none when the time runs out). Nothing is forced: the feelings move
// only by the settings' changes and the rules compare what the play made of
// them. Every scene the route tables hold and every ending must be reachable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RouteProc/RouteTable.h"
#include "platform/core/Text.h"
#include "tests/support/FakeEngine.h"
#include "tests/tools/samplegame/SampleGameFolder.h"

using namespace sampletest;

namespace {

constexpr int kRoutes = 55;
constexpr int kEndings = 22;
constexpr int kBuffer = 260;

// The exports of the route library that the walk calls.
struct RouteLibrary {
    void* handle = nullptr;
    void (*loadInitScript)(IEngine*) = nullptr;
    void (*zeroReset)(IEngine*) = nullptr;
    int (*getNextScriptFile)(IEngine*, char16_t*, int) = nullptr;
    int (*setFeeling)(IEngine*, int) = nullptr;
    int (*setScript)(int, int, char16_t*, int) = nullptr;
    std::string error;

    RouteLibrary() {
        handle = dlopen("libplotweave.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = dlerror();
            return;
        }
        Find(loadInitScript, "LoadInitScript");
        Find(zeroReset, "ZeroReset");
        Find(getNextScriptFile, "GetNextScriptFile");
        Find(setFeeling, "SetFeeling");
        Find(setScript, "SetScript");
    }
    ~RouteLibrary() {
        if (handle) dlclose(handle);
    }
    bool Ok() const { return error.empty(); }

private:
    template <typename F>
    void Find(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle, name));
        if (!f && error.empty()) error = std::string("no export ") + name;
    }
};

// The names of the game flags that a forward rule reads, by scene: decision
// flags and the scene's own back-link.
using Names = std::set<std::u16string>;

// For every scene (by its index in the route data), the flags that its rule or
// the rule of any scene after it may still read. Plays that differ only in
// other flags go on alike.
std::vector<Names> FlagsReadFromHereOn() {
    using plotweave::StepCode;
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    std::vector<Names> reads(static_cast<size_t>(data.sceneCount));
    std::vector<std::vector<int>> next(static_cast<size_t>(data.sceneCount));
    for (int i = 0; i < data.sceneCount; ++i) {
        const plotweave::Rule& rule = data.scenes[i].forward;
        for (int k = 0; k < rule.count; ++k) {
            const plotweave::Step& st = data.steps[rule.first + k];
            if (st.code == StepCode::IfFlag || st.code == StepCode::IfLinkEquals) reads[i].insert(st.name);
            if (st.code == StepCode::Jump) next[i].push_back(data.routes[st.route].firstScene + st.value);
        }
    }
    for (bool grown = true; grown;) {
        grown = false;
        for (int i = data.sceneCount - 1; i >= 0; --i)
            for (int to : next[i])
                for (const std::u16string& name : reads[to]) grown = reads[i].insert(name).second || grown;
    }
    return reads;
}

// The counters that the threshold settings compare: the first name of every
// value ("[01-01-A78]="003, 2"" names "003").
std::vector<std::u16string> ThresholdCounters(const std::string& settings) {
    std::set<std::u16string> names;
    for (size_t at = settings.find("]=\""); at != std::string::npos; at = settings.find("]=\"", at + 1)) {
        const size_t from = at + 3, comma = settings.find_first_of(",\"", from);
        if (comma != std::string::npos && settings[comma] == ',') names.insert(Widen(settings.substr(from, comma - from)));
    }
    return {names.begin(), names.end()};
}

struct Reach {
    std::set<std::u16string> scenes;  // script paths played
    std::set<int> endings;            // endings registered
    std::vector<std::string> faults;
    size_t states = 0;
};

// The feeling comparisons a rule makes: "001" against "002", and a counter
// against its threshold.
struct Feelings {
    std::vector<int> values;  // "001" - "002", then each threshold counter

    static Feelings Of(const testsupport::FakeEngine& e, const std::vector<std::u16string>& counters) {
        Feelings f;
        f.values.push_back(e.Game(u"001") - e.Game(u"002"));
        for (const std::u16string& c : counters) f.values.push_back(e.Game(c));
        return f;
    }
    // Near the thresholds every value counts; beyond them only how far.
    std::string Bucket() const {
        std::string text;
        for (int v : values) text += std::to_string(std::clamp(v, -3, 4)) + ",";
        return text;
    }
};

// Plays from a new game through every choice, each answer and none. Plays
// that reach the same scene with the same flags still to be read and feelings
// in the same bucket are walked on only when a feeling reaches beyond those of
// the plays walked before (further up or down), so that later comparisons
// still meet both their outcomes. Every play walked is one a player can make:
// a scene reached here is reachable.
Reach WalkStory(RouteLibrary& lib, testsupport::FakeEngine& engine, const std::set<std::u16string>& choices,
                const std::vector<std::u16string>& counters) {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    const std::vector<Names> reads = FlagsReadFromHereOn();
    // Per scene, flags and bucket: the lowest and highest of each feeling walked.
    std::map<std::u16string, std::pair<Feelings, Feelings>> walked;
    Reach reach;
    engine.game.clear();
    lib.loadInitScript(&engine);
    lib.zeroReset(&engine);
    std::vector<std::map<std::u16string, int>> pending{engine.game};
    char16_t next[kBuffer];
    while (!pending.empty()) {
        std::map<std::u16string, int> state = std::move(pending.back());
        pending.pop_back();
        engine.game = state;
        const int route = engine.Game(u"ROUTE"), scene = engine.Game(u"SCENE");
        if (route < 0 || route >= kRoutes || scene < 0 || scene >= data.routes[route].sceneCount) {
            reach.faults.push_back("no scene at route " + std::to_string(route) + " scene " + std::to_string(scene));
            continue;
        }
        const int index = data.routes[route].firstScene + scene;
        const Feelings feelings = Feelings::Of(engine, counters);
        std::u16string key = Widen(std::to_string(index) + ":" + feelings.Bucket());
        for (const std::u16string& name : reads[index]) key += name + u"=" + Widen(std::to_string(engine.Game(name))) + u";";
        auto [it, fresh] = walked.try_emplace(key, feelings, feelings);
        if (!fresh) {
            Feelings& low = it->second.first;
            Feelings& high = it->second.second;
            bool beyond = false;
            for (size_t i = 0; i < feelings.values.size(); ++i) {
                const int v = feelings.values[i];
                beyond = beyond || v < low.values[i] || v > high.values[i];
                low.values[i] = std::min(low.values[i], v);
                high.values[i] = std::max(high.values[i], v);
            }
            if (!beyond) continue;
        }
        ++reach.states;
        char16_t path[kBuffer] = {};
        lib.setScript(route, scene, path, kBuffer);
        reach.scenes.insert(path);
        const bool choice = choices.count(path) != 0;
        for (int pick : choice ? std::vector<int>{0, 1, -1} : std::vector<int>{-2}) {
            engine.game = state;
            engine.pick = pick;
            if (choice) lib.setFeeling(&engine, 1);
            next[0] = 0;
            if (lib.getNextScriptFile(&engine, next, kBuffer) != 1) {
                reach.faults.push_back("no next script after " + WideToUtf8(path));
                continue;
            }
            if (engine.Game(u"ROUTE") == -1) {
                reach.endings.insert(engine.System(u"EndNo"));
                continue;
            }
            pending.push_back(engine.game);
        }
    }
    return reach;
}

}  // namespace

class SampleStoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GameFolder().empty()) << Error();
        OpenSamplePacks();
    }
};

TEST_F(SampleStoryTest, EverySceneAndEveryEndingIsReachedWithTheShippedFeelings) {
    RouteLibrary lib;
    ASSERT_TRUE(lib.Ok()) << lib.error;

    testsupport::FakeEngine engine;
    for (const char* name : {"Ini/FeelingScript.ini", "Ini/StanderdScript.ini"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile(Widen(name), &bytes)) << name;
        engine.files[Widen(name)] = std::string(bytes.begin(), bytes.end());
    }
    // Every scene the library knows, and which of them ask a choice in the
    // sample's scripts.
    std::set<std::u16string> all, choices;
    for (int route = 0; route < kRoutes; ++route) {
        char16_t path[kBuffer];
        for (int index = 0; lib.setScript(route, index, path, kBuffer); ++index) {
            all.insert(path);
            std::vector<uint8_t> script;
            ASSERT_TRUE(ReadGameFile(u"Script/English/" + std::u16string(path) + u".eng.tcs", &script))
                << WideToUtf8(path);
            const std::string text(script.begin(), script.end());
            if (text.find("[SetSELECT]") != std::string::npos) choices.insert(path);
        }
    }
    EXPECT_EQ(all.size(), 1857u);

    const Reach reach = WalkStory(lib, engine, choices, ThresholdCounters(engine.files[u"Ini/StanderdScript.ini"]));
    EXPECT_TRUE(reach.faults.empty()) << reach.faults.front();
    std::vector<std::string> unreached;
    for (const std::u16string& path : all)
        if (!reach.scenes.count(path)) unreached.push_back(WideToUtf8(path));
    EXPECT_TRUE(unreached.empty()) << unreached.size() << " scenes never played, the first " << unreached.front();
    std::vector<int> missing;
    for (int n = 0; n < kEndings; ++n)
        if (!reach.endings.count(n)) missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << missing.size() << " endings never reached, the first " << missing.front();
    RecordProperty("states", static_cast<int>(reach.states));
}
