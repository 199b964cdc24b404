/*
 * Walks every branch of the built-in story with a depth-first stack of fake engines. Each entry
 * keeps its state and the state before the step that led to it. A state is skipped when its route,
 * its scene and the decision flags that a later test can still read were already seen. For each
 * pick, feeling outcome and threshold outcome, it steps forward, checks the path or the ending,
 * and steps back once on a copy. The result must match the state the step started from, or the
 * state before it when stepping back passes over an opening. Faults go into the report, capped at
 * 50.
 */
#include "StoryWalker.h"

#include <bitset>
#include <cstdio>
#include <functional>
#include <memory>

#include "RouteProc/FeelingSettings.h"
#include "RouteProc/RouteModule.h"
#include "common/PlotweaveExports.h"

namespace plotweave::test {
namespace {

// Path buffer length in char16_t, passed as the size to the exported step functions.
constexpr int kBuf = 260;
using FlagBits = std::bitset<256>;  // decision flags by number - 800

// Reads the name as decimal digits with no checks, so "805" gives bit 5. Only names from 800 to
// 1055 fit the bitset.
int FlagIndex(const char16_t* name) {
    int n = 0;
    for (const char16_t* p = name; *p; ++p) n = n * 10 + (*p - u'0');
    return n - 800;
}

// True when any step in the rule's range [first, first + count) has the code.
bool HasStep(const RouteData& data, const Rule& rule, StepCode code) {
    for (int i = 0; i < rule.count; ++i)
        if (data.steps[rule.first + i].code == code) return true;
    return false;
}

const SceneEntry& SceneAt(int route, int scene) {
    const RouteData& data = BuiltInRoutes();
    return data.scenes[data.routes[route].firstScene + scene];
}

// For every scene, the decision flags that a test reached from it may read.
std::map<std::pair<int, int>, FlagBits> DownstreamTests() {
    const RouteData& data = BuiltInRoutes();
    std::map<std::pair<int, int>, FlagBits> tested;
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> next;
    // First pass: the flags each scene tests directly with IfFlag, and its Jump edges with
    // st.route and st.value as the target scene.
    for (int r = 0; r < kRouteCount; ++r) {
        for (int s = 0; s < data.routes[r].sceneCount; ++s) {
            const SceneEntry& sc = SceneAt(r, s);
            FlagBits& bits = tested[{r, s}];
            for (int i = 0; i < sc.forward.count; ++i) {
                const Step& st = data.steps[sc.forward.first + i];
                if (st.code == StepCode::IfFlag) bits.set(FlagIndex(st.name));
                if (st.code == StepCode::Jump) next[{r, s}].push_back({st.route, st.value});
            }
        }
    }
    // Repeats until nothing changes, OR-ing each scene's successors into it. The loop ends because
    // bits are only ever added.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [key, bits] : tested) {
            FlagBits before = bits;
            for (auto& to : next[key]) bits |= tested[to];
            changed = changed || bits != before;
        }
    }
    return tested;
}

// Only nonzero three-character game flags starting with 8 or 9 count, that is 800 to 999, or bits
// 0 to 199.
FlagBits DecisionFlags(const FakeEngine& e) {
    FlagBits bits;
    for (auto& [name, value] : e.game)
        if (value && name.size() == 3 && name[0] >= u'8' && name[0] <= u'9') bits.set(FlagIndex(name.c_str()));
    return bits;
}

std::set<std::u16string> PointFlags(const FakeEngine& e) {
    std::set<std::u16string> set;
    // Point 428 belongs to two scenes of route 15: stepping back onto either
    // clears it, also when the other one set it.
    for (auto& [name, value] : e.game)
        if (value && name.rfind(u"SP", 0) == 0 && name != u"SP428") set.insert(name);
    return set;
}

// Position text for problem messages, read without creating flags.
std::string Where(const FakeEngine& e) {
    return "route " + std::to_string(e.Game(u"ROUTE")) + " scene " + std::to_string(e.Game(u"SCENE"));
}

}  // namespace

std::u16string WalkFeelingText() {
    // Every target of a choice changes the feelings; the amounts differ by
    // scene so that a wrong revert shows.
    const RouteData& data = BuiltInRoutes();
    // The header declares three flags: the feelings 001 and 002 and the counter TH.
    std::u16string text = u"[Number]=\"3\"\r\n[flag0]=\"001\"\r\n[flag1]=\"002\"\r\n[flag2]=\"TH\"\r\n";
    for (int r = 0; r < kRouteCount; ++r) {
        for (int s = 0; s < data.routes[r].sceneCount; ++s) {
            // Only choice scenes get entries, one for each Jump target, keyed by the target's
            // display name.
            if (!ModuleOf(r).IsChoice(s)) continue;
            const SceneEntry& sc = SceneAt(r, s);
            for (int i = 0; i < sc.forward.count; ++i) {
                const Step& st = data.steps[sc.forward.first + i];
                if (st.code != StepCode::Jump) continue;
                const SceneEntry& to = SceneAt(st.route, st.value);
                char line[96];
                // For example, target scene 7 gets "001, 2, 002, -1", since 1 + 7 % 3 = 2 and -(7
                // % 2) = -1.
                std::snprintf(line, sizeof line, "[%s]=\"001, %d, 002, %d\"\r\n", to.display, 1 + st.value % 3,
                              -(st.value % 2));
                // The line is ASCII, so a byte-by-byte widening is enough.
                for (const char* p = line; *p; ++p) text.push_back(static_cast<char16_t>(*p));
            }
        }
    }
    return text;
}

std::u16string WalkThresholdText() {
    const RouteData& data = BuiltInRoutes();
    std::u16string text = u"[Number]=\"1\"\r\n[flag0]=\"TH\"\r\n";
    for (int r = 0; r < kRouteCount; ++r) {
        for (int s = 0; s < data.routes[r].sceneCount; ++s) {
            // Each scene with an IfThreshold step gets a threshold of 0 on TH. The walk then sets
            // TH to 1 or 0 to drive both outcomes.
            if (!HasStep(data, SceneAt(r, s).forward, StepCode::IfThreshold)) continue;
            char line[64];
            std::snprintf(line, sizeof line, "[%s]=\"TH, 0\"\r\n", SceneAt(r, s).display);
            for (const char* p = line; *p; ++p) text.push_back(static_cast<char16_t>(*p));
        }
    }
    return text;
}

WalkReport WalkStory() {
    const RouteData& data = BuiltInRoutes();
    // The texts go into the FeelingSettings singleton, so they stay installed for the whole
    // process after the walk.
    FeelingSettings::Instance().SetTexts(WalkFeelingText(), WalkThresholdText());
    auto downstream = DownstreamTests();
    WalkReport report;

    FakeEngine start;
    // FLAG_LOGO is set before ZeroReset, so each ending can be checked for clearing it.
    start.system[u"FLAG_LOGO"] = 1;
    ZeroReset(&start);
    std::set<std::string> seen;
    // Each state to play, with the state before the step that led to it.
    struct Pending {
        FakeEngine engine;
        std::shared_ptr<FakeEngine> cameFrom;
    };
    std::vector<Pending> stack{{start, nullptr}};
    char16_t out[kBuf];
    auto problem = [&](const std::string& what) {
        // Caps the list at 50 so that one repeated fault does not flood the test output.
        if (report.problems.size() < 50) report.problems.push_back(what);
    };

    while (!stack.empty()) {
        // Both fields are moved out before pop_back destroys the entry.
        FakeEngine e = std::move(stack.back().engine);
        std::shared_ptr<FakeEngine> cameFrom = std::move(stack.back().cameFrom);
        stack.pop_back();
        int route = e.Game(u"ROUTE"), scene = e.Game(u"SCENE");
        const SceneEntry& sc = SceneAt(route, scene);
        // States that differ only in flags no later test reads share one key. For example, with
        // 801 and 802 set but only 801 tested downstream, the key holds bit 1 alone.
        FlagBits key = DecisionFlags(e) & downstream[{route, scene}];
        std::string id = std::to_string(route) + ":" + std::to_string(scene) + ":" + key.to_string();
        if (!seen.insert(id).second) continue;
        ++report.states;
        report.visited.insert({route, scene});
        // The scene counts as read in the play's own flags and in the report's combined flags.
        e.system[sc.path] = 1;  // played to its end: read
        report.readAll.system[sc.path] = 1;

        bool choice = ModuleOf(route).IsChoice(scene);
        bool feels = HasStep(data, sc.forward, StepCode::IfFeeling);
        bool threshold = HasStep(data, sc.forward, StepCode::IfThreshold);
        // A choice tries picks 0, 1 and -2, where -2 means no pick, and other scenes keep -1. A
        // choice scene with both tests gives 3 × 2 × 2 = 12 branches.
        for (int pick : choice ? std::vector<int>{0, 1, -2} : std::vector<int>{-1}) {
            for (int feel : feels ? std::vector<int>{1, 0} : std::vector<int>{-1}) {
                for (int th : threshold ? std::vector<int>{1, 0} : std::vector<int>{-1}) {
                    FakeEngine n = e;
                    n.pick = pick;
                    // The feeling test is driven through 001 alone, with 002 reset to 0.
                    if (feel >= 0) n.game[u"001"] = feel, n.game[u"002"] = 0;
                    if (th >= 0) n.game[u"TH"] = th;
                    // The snapshot is taken after the branch values are set but before SetFeeling
                    // and the step, so it is the state a step back must restore.
                    auto before = std::make_shared<FakeEngine>(n);
                    if (choice) SetFeeling(&n, 1);
                    int result = GetNextScriptFile(&n, out, kBuf);
                    if (result != 1) {
                        problem("no next script at " + Where(*before));
                        continue;
                    }
                    // ROUTE of -1 marks an ending. No path may be written, the back log must be
                    // empty and EndClear must be set in both stores. The state is not pushed.
                    if (n.Game(u"ROUTE") == -1) {
                        int endNo = n.System(u"EndNo");
                        if (out[0] != 0) problem("an ending wrote a path at " + Where(*before));
                        if (!n.backLog.empty()) problem("the back log is kept after an ending at " + Where(*before));
                        if (!n.Game(u"EndClear") || !n.System(u"EndClear"))
                            problem("EndClear is not set after " + Where(*before));
                        for (int k = 0; k < 22; ++k) {
                            char name[16];
                            std::snprintf(name, sizeof name, "[End%02d]=\"", k);
                            if (n.System(std::u16string(name, name + std::strlen(name)))) report.registered.insert(k);
                        }
                        // A later play of the same ending overwrites the earlier record.
                        report.endings[endNo] = EndingSeen{endNo, n.System(u"FLAG_LOGO") == 0};
                        continue;
                    }
                    std::u16string path(out);
                    if (path != SceneAt(n.Game(u"ROUTE"), n.Game(u"SCENE")).path)
                        problem("the path written does not match the position after " + Where(*before));
                    // One step back must restore the play's state. Stepping back
                    // from the scene after an opening passes over the opening,
                    // unless that scene tells its way back by a back-link.
                    int toRoute = n.Game(u"ROUTE"), toScene = n.Game(u"SCENE");
                    const SceneEntry& to = SceneAt(toRoute, toScene);
                    bool readsLink = HasStep(data, to.backward, StepCode::JumpStored) ||
                                     HasStep(data, to.backward, StepCode::IfLinkEquals);
                    std::shared_ptr<FakeEngine> expect = before;
                    // The start state has no cameFrom, so the first step always compares with
                    // before.
                    if (scene == data.routes[route].opening && toRoute == route && !readsLink && cameFrom)
                        expect = cameFrom;
                    const SceneEntry& expectScene = SceneAt(expect->Game(u"ROUTE"), expect->Game(u"SCENE"));
                    // Steps back on a copy, so n can still be pushed and played forward.
                    FakeEngine back = n;
                    if (GetBackScriptFile(&back, out, kBuf) != 1) {
                        problem("no way back from " + Where(n));
                    } else {
                        // The path is only compared when the position matches, because expectScene
                        // comes from the expected position.
                        if (back.Game(u"ROUTE") != expect->Game(u"ROUTE") || back.Game(u"SCENE") != expect->Game(u"SCENE"))
                            problem("back from " + Where(n) + " leads to " + Where(back) + ", not " + Where(*expect));
                        else if (std::u16string(out) != expectScene.path)
                            problem("back from " + Where(n) + " writes the wrong path");
                        if (DecisionFlags(back) != DecisionFlags(*expect))
                            problem("back from " + Where(n) + " leaves the decision flags changed");
                        if (back.Game(u"001") != expect->Game(u"001") || back.Game(u"002") != expect->Game(u"002"))
                            problem("back from " + Where(n) + " leaves the feelings changed");
                        auto shown = [](const std::set<std::u16string>& set) {
                            std::string t;
                            for (const auto& v : set) t += Narrow(v) + " ";
                            return t;
                        };
                        if (PointFlags(back) != PointFlags(*expect))
                            problem("back from " + Where(n) + " leaves the route points changed: " +
                                    shown(PointFlags(back)) + "instead of " + shown(PointFlags(*expect)));
                    }
                    // The new state records before as its cameFrom. The seen set later drops it if
                    // its key repeats.
                    stack.push_back({std::move(n), before});
                }
            }
        }
    }
    return report;
}

}  // namespace plotweave::test
