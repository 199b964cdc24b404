/*
 * Derives each route's figures from the compiled route tables and compares them with the story's
 * expected figures, collecting every mismatch as a message instead of stopping at the first one.
 * PathsOf splits a rule into every way through its tests, and both ComputeFigures and
 * ValidateRoutes build on it. ValidateRoutes then checks the rules that span routes: where tests
 * lead, where decision flags live, how names are formed, unique paths, reachability from route 0
 * scene 0, the absence of forward loops, the back-links stored on each way in, and the story
 * totals. CopyOf copies the raw arrays into vectors.
 */
#include "RouteFigures.h"

#include <cstdio>
#include <functional>
#include <sstream>

#include "FakeEngine.h"
#include "RouteExpected.h"

namespace plotweave::test {
namespace {

// One way through a rule: the effect steps met and the step that ends it.
struct RulePath {
    // Steps on the path that are neither tests nor ends, in the order they are met.
    std::vector<const Step*> effects;
    std::vector<std::pair<const Step*, bool>> tests;  // each test met and its outcome
    // Null when the path ran out of the rule or past the guard without reaching Jump, JumpStored
    // or Finish.
    const Step* end = nullptr;
};

// Walks depth first. A test step forks the path: the copy taken continues at st.next with the
// outcome true, and the path itself falls through to pc + 1 with false. For example, with step 0
// IfPick next 2, step 1 Jump A and step 2 Jump B, the result is B (pick true) and then A (pick
// false).
std::vector<RulePath> PathsOf(const RouteData& data, const Rule& rule) {
    std::vector<RulePath> out;
    std::function<void(int, RulePath)> walk = [&](int pc, RulePath path) {
        // The guard caps a rule that cycles through Goto at 10000 steps, and a pc outside the rule
        // also ends the walk.
        for (int guard = 0; pc >= 0 && pc < rule.count && guard < 10000; ++guard) {
            const Step& st = data.steps[rule.first + pc];
            if (st.code == StepCode::Goto) {
                pc = st.next;
                continue;
            }
            // Every code that comes up to IfLinkEquals in the enum's order is treated as a test.
            if (st.code <= StepCode::IfLinkEquals) {
                RulePath taken = path;
                taken.tests.push_back({&st, true});
                walk(st.next, taken);
                path.tests.push_back({&st, false});
                ++pc;
                continue;
            }
            if (st.code == StepCode::Jump || st.code == StepCode::JumpStored || st.code == StepCode::Finish) {
                path.end = &st;
                out.push_back(path);
                return;
            }
            path.effects.push_back(&st);
            ++pc;
        }
        // Such a path has no end; ComputeFigures skips it and ValidateRoutes reports it.
        out.push_back(path);  // runs out without an end
    };
    if (rule.count > 0) walk(0, RulePath{});
    return out;
}

bool Has(const RulePath& p, StepCode code) {
    for (const Step* s : p.effects)
        if (s->code == code) return true;
    return false;
}

// Forms the prefix of the route's own link names; for example, the code 05_23 gives BS0523.
std::string Joined(const RouteTable& t) { return std::string("BS") + std::string(t.code).substr(0, 2) + std::string(t.code).substr(3); }

// Reads whitespace-separated integers and stops at the first word that is not a number, so "-" or
// an empty text gives an empty set.
std::set<int> NumbersOf(const std::string& text) {
    std::set<int> out;
    std::istringstream in(text);
    int n;
    while (in >> n) out.insert(n);
    return out;
}
std::set<std::string> WordsOf(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.insert(w);
    return out;
}
// Turns "scene:point" words into a map from scene to point; std::stoi throws on a word without
// numbers.
std::map<int, int> PointsOf(const std::string& text) {
    std::map<int, int> out;
    for (const auto& w : WordsOf(text)) out[std::stoi(w.substr(0, w.find(':')))] = std::stoi(w.substr(w.find(':') + 1));
    return out;
}
// Joins the values with a trailing space for error messages.
template <class C>
std::string Show(const C& c) {
    std::ostringstream o;
    for (const auto& v : c) o << v << ' ';
    return o.str();
}
std::string Show(const std::map<int, int>& m) {
    std::ostringstream o;
    for (auto [k, v] : m) o << k << ':' << v << ' ';
    return o.str();
}

}  // namespace

// The route must be below kRouteCount, because data.routes is indexed without a check.
RouteFigures ComputeFigures(const RouteData& data, int route) {
    const RouteTable& t = data.routes[route];
    RouteFigures f;
    f.story = t.story;
    f.scenes = t.sceneCount;
    f.countable = t.countable;
    f.opening = t.opening;
    std::string own = Joined(t);
    std::set<std::string> ownLinkNames;
    for (int s = 0; s < t.sceneCount; ++s) {
        const SceneEntry& sc = data.scenes[t.firstScene + s];
        // Only positive points count as route points.
        if (sc.point > 0) f.points[s] = sc.point;
        // Forward rule.
        bool pick0 = false, pick1 = false, firstIsPick = false, sawTest = false;
        for (int i = 0; i < sc.forward.count; ++i) {
            const Step& st = data.steps[sc.forward.first + i];
            if (st.code <= StepCode::IfLinkEquals && !sawTest) {
                sawTest = true;
                firstIsPick = st.code == StepCode::IfPick;
            }
            // A pick value of 0 marks pick0 and any other value marks pick1. Having both makes a
            // three-way choice (0, 1, other), and having one makes a two-way choice.
            if (st.code == StepCode::IfPick) (st.value == 0 ? pick0 : pick1) = true;
            if (st.code == StepCode::IfFeeling) f.feelingTests.insert(s);
            if (st.code == StepCode::IfThreshold) f.thresholdTests.insert(s);
            if (st.code == StepCode::IfFlag) f.flagsTested.insert(Narrow(st.name));
            if (st.code == StepCode::SetFlag) f.flagsSet.insert(Narrow(st.name));
            if (st.code == StepCode::Unlock) f.unlocks.insert(Narrow(st.name));
            if (st.code == StepCode::Ending) f.endings.insert(std::to_string(st.value) + "@" + std::to_string(s));
            // Own scene links are the names that start with this route's prefix and are 9
            // characters long; they are counted once each across the route.
            if (st.code == StepCode::StoreSceneLink && Narrow(st.name).rfind(own, 0) == 0 &&
                Narrow(st.name).size() == 9)
                ownLinkNames.insert(Narrow(st.name));
        }
        if (pick0 && pick1) ++f.threeWay;
        else if (pick0 || pick1) ++f.twoWay;
        if (firstIsPick) ++f.feelingStep;
        for (const RulePath& p : PathsOf(data, sc.forward)) {
            // Only moves into another route are listed as exits; Finish, jumps inside the route
            // and paths without an end are skipped.
            if (!p.end || p.end->code == StepCode::Finish || p.end->route == route) continue;
            std::string e = std::to_string(s) + ">" + std::to_string(p.end->route) + ":" + std::to_string(p.end->value);
            // For example, "3>5:0N~" marks a move from scene 3 to route 5 scene 0 on a path that
            // clears the back log and sets the route end, ending in a jump with its backward flag
            // set.
            if (Has(p, StepCode::ClearBackLog) && Has(p, StepCode::SetRouteEnd)) e += "N";
            if (p.end->backward) e += "~";
            f.forwardExits.insert(e);
        }
        // Backward rule.
        bool readsLink = false;
        for (int i = 0; i < sc.backward.count; ++i) {
            const Step& st = data.steps[sc.backward.first + i];
            // Any comparison with a stored link, or jump to one, makes the scene back-linked.
            if (st.code == StepCode::IfLinkEquals || st.code == StepCode::JumpStored) readsLink = true;
        }
        if (readsLink) ++f.backLinked;
        for (const RulePath& p : PathsOf(data, sc.backward)) {
            if (!p.end || p.end->code == StepCode::Finish || p.end->route == route) continue;
            std::string e = std::to_string(s) + "<" + std::to_string(p.end->route) + ":" +
                            (p.end->code == StepCode::JumpStored ? std::string("*") : std::to_string(p.end->value));
            if (Has(p, StepCode::ClearBackLog)) e += "C";
            f.backwardExits.insert(e);
        }
    }
    f.ownLinks = static_cast<int>(ownLinkNames.size());
    return f;
}

// Returns one message per mismatch, so an empty result means the tables meet every expectation.
std::vector<std::string> ValidateRoutes(const RouteData& data) {
    std::vector<std::string> errors;
    auto fail = [&](int route, const std::string& what, const std::string& got, const std::string& want) {
        errors.push_back("route " + std::to_string(route) + ": " + what + " is [" + got + "], expected [" + want + "]");
    };
    // Per-route figures.
    int scenes = 0, countable = 0;
    std::map<int, int> pointUse;
    std::set<std::string> allUnlocks, allEndings, allFlags;
    for (const ExpectedRoute& x : ExpectedRoutes()) {
        RouteFigures f = ComputeFigures(data, x.route);
        // check compares whole sets or maps. checkInt skips any expected value below 0, which is
        // how -1 leaves a figure unfixed.
        auto check = [&](const char* what, auto got, auto want) {
            if (got != want) fail(x.route, what, Show(got), Show(want));
        };
        auto checkInt = [&](const char* what, int got, int want) {
            if (want >= 0 && got != want) fail(x.route, what, std::to_string(got), std::to_string(want));
        };
        checkInt("story", f.story, x.story);
        checkInt("scenes", f.scenes, x.scenes);
        checkInt("countable", f.countable, x.countable);
        // The opening is compared exactly, so -1 is not a wildcard here.
        if (f.opening != x.opening) fail(x.route, "opening", std::to_string(f.opening), std::to_string(x.opening));
        check("route points", f.points, PointsOf(x.points));
        checkInt("choices", f.twoWay + f.threeWay, x.choices);
        checkInt("two-way choices", f.twoWay, x.twoWay);
        checkInt("three-way choices", f.threeWay, x.threeWay);
        check("feeling tests", f.feelingTests, NumbersOf(x.feelingAt));
        check("threshold tests", f.thresholdTests, NumbersOf(x.thresholdAt));
        check("decision flags set", f.flagsSet, WordsOf(x.flagsSet));
        check("decision flags tested", f.flagsTested, WordsOf(x.flagsTested));
        checkInt("back-linked scenes", f.backLinked, x.backLinked);
        checkInt("own back-links", f.ownLinks, x.ownLinks);
        checkInt("replay unlocks", static_cast<int>(f.unlocks.size()), x.unlocks);
        check("endings", f.endings, WordsOf(x.endings));
        checkInt("feeling step", f.feelingStep, x.choices);
        check("forward exits", f.forwardExits, WordsOf(x.forwardExits));
        check("backward exits", f.backwardExits, WordsOf(x.backwardExits));
        scenes += f.scenes;
        countable += f.countable;
        // pointUse counts the scenes that use each point across all routes, for the total and the
        // reuse check at the end.
        for (auto [s, p] : f.points) ++pointUse[p];
        allUnlocks.insert(f.unlocks.begin(), f.unlocks.end());
        // Endings are kept without their "@scene" part, so an ending reached at two scenes counts
        // once in the total.
        for (const auto& e : f.endings) allEndings.insert(e.substr(0, e.find('@')));
        allFlags.insert(f.flagsSet.begin(), f.flagsSet.end());
        allFlags.insert(f.flagsTested.begin(), f.flagsTested.end());
    }
    // Where the feeling and threshold tests lead.
    for (const ExpectedTest& x : ExpectedTests()) {
        const RouteTable& t = data.routes[x.route];
        // A scene past the route's table is reported and skipped before data.scenes is indexed
        // with it.
        if (x.scene >= t.sceneCount) {
            errors.push_back("test at " + std::to_string(x.route) + ":" + std::to_string(x.scene) + " outside the table");
            continue;
        }
        StepCode code = x.kind == 'F' ? StepCode::IfFeeling : x.kind == 'T' ? StepCode::IfThreshold : StepCode::IfFlag;
        std::set<std::string> held, failed;
        for (const RulePath& p : PathsOf(data, data.scenes[t.firstScene + x.scene].forward)) {
            if (!p.end || p.end->code != StepCode::Jump) continue;
            std::string to = std::to_string(p.end->route) + ":" + std::to_string(p.end->value);
            for (auto [st, outcome] : p.tests)
                if (st->code == code && (!x.flag || Narrow(st->name) == x.flag)) (outcome ? held : failed).insert(to);
        }
        std::string where = std::string(x.kind == 'F' ? "feeling" : x.kind == 'T' ? "threshold" : "flag") + " test at " +
                            std::to_string(x.route) + ":" + std::to_string(x.scene);
        if (held != WordsOf(x.first)) errors.push_back(where + " leads to [" + Show(held) + "] when it holds");
        if (failed != WordsOf(x.second)) errors.push_back(where + " leads to [" + Show(failed) + "] otherwise");
    }

    // Where each decision flag is set, tested and undone.
    std::map<std::string, std::set<std::string>> flagSet, flagTested, flagUndone;
    // Set and tested places come from forward rules, and undone places come from ClearFlag in
    // backward rules.
    for (int r = 0; r < kRouteCount; ++r) {
        const RouteTable& t = data.routes[r];
        for (int sc = 0; sc < t.sceneCount; ++sc) {
            const SceneEntry& e = data.scenes[t.firstScene + sc];
            std::string at = std::to_string(r) + ":" + std::to_string(sc);
            for (int i = 0; i < e.forward.count; ++i) {
                const Step& st = data.steps[e.forward.first + i];
                if (st.code == StepCode::SetFlag) flagSet[Narrow(st.name)].insert(at);
                if (st.code == StepCode::IfFlag) flagTested[Narrow(st.name)].insert(at);
            }
            for (int i = 0; i < e.backward.count; ++i) {
                const Step& st = data.steps[e.backward.first + i];
                if (st.code == StepCode::ClearFlag) flagUndone[Narrow(st.name)].insert(at);
            }
        }
    }
    for (const ExpectedFlag& x : ExpectedFlags()) {
        // A "-" in the expected text is removed, so "-" stands for no place at all.
        auto places = [](const char* text) {
            std::set<std::string> s = WordsOf(text);
            s.erase("-");
            return s;
        };
        auto check = [&](const char* what, const std::set<std::string>& got, const char* want) {
            if (got != places(want))
                errors.push_back(std::string("decision flag ") + x.flag + " " + what + " at [" + Show(got) +
                                 "], expected [" + want + "]");
        };
        check("set", flagSet[x.flag], x.set);
        check("tested", flagTested[x.flag], x.tested);
        check("undone", flagUndone[x.flag], x.undone);
    }

    // Names follow the route code: paths, display names, back-links, route
    // back-links, replay unlocks and decision flags.
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto isCodeChar = [&](char16_t c) { return isDigit(c) || (c >= u'A' && c <= u'Z'); };
    for (int r = 0; r < kRouteCount; ++r) {
        const RouteTable& t = data.routes[r];
        std::string code = t.code;
        char folder[16];
        // The folder is the story minus one in two digits; story 6 gives "05", so a code must look
        // like "05_XY" with XY digits or capitals.
        std::snprintf(folder, sizeof folder, "%02d", t.story - 1);
        if (code.size() != 5 || code.substr(0, 2) != folder || code[2] != '_' || !isCodeChar(code[3]) ||
            !isCodeChar(code[4]))
            errors.push_back("route " + std::to_string(r) + ": bad route code " + code);
        std::string hyphen = code.substr(0, 2) + "-" + code.substr(3);
        for (int sc = 0; sc < t.sceneCount; ++sc) {
            const SceneEntry& e = data.scenes[t.firstScene + sc];
            std::string path = Narrow(e.path);
            // A 12-character path such as 05/05-23-A13 has its label from index 9. The opening
            // scene must be labelled OP1 and every other scene a capital and two digits, and the
            // display name is the path without its folder.
            std::string label = path.size() == 12 ? path.substr(9) : "";
            bool labelOk = sc == t.opening ? label == "OP1"
                                           : label.size() == 3 && label[0] >= 'A' && label[0] <= 'Z' &&
                                                 isDigit(label[1]) && isDigit(label[2]);
            if (path != std::string(folder) + "/" + hyphen + "-" + label || !labelOk || e.display != path.substr(3))
                errors.push_back("route " + std::to_string(r) + " scene " + std::to_string(sc) + ": bad names " + path);
            for (const Rule* rule : {&e.forward, &e.backward}) {
                for (int i = 0; i < rule->count; ++i) {
                    const Step& st = data.steps[rule->first + i];
                    if (!st.name) continue;
                    std::string n = Narrow(st.name);
                    bool ok = true;
                    switch (st.code) {
                        case StepCode::SetFlag:
                        case StepCode::ClearFlag:
                        case StepCode::IfFlag: {
                            // A decision flag name must be three digits in 800 to 804 or 926 to
                            // 999; anything else reads as 0 and fails.
                            int v = n.size() == 3 && isDigit(n[0]) && isDigit(n[1]) && isDigit(n[2]) ? std::stoi(n) : 0;
                            ok = (v >= 800 && v <= 804) || (v >= 926 && v <= 999);
                            break;
                        }
                        case StepCode::StoreSceneLink:
                        case StepCode::StoreRouteLink:
                        case StepCode::IfLinkEquals:
                        case StepCode::JumpStored:
                            ok = n.rfind("BS", 0) == 0 && (n.size() == 6 || n.size() == 9);
                            break;
                        case StepCode::Unlock:
                            // An unlock name is "REP", the route code and "_" (9 characters)
                            // followed by 3 or 4 more.
                            ok = n.rfind("REP" + code + "_", 0) == 0 && (n.size() == 12 || n.size() == 13);
                            break;
                        default: break;
                    }
                    if (ok && st.code == StepCode::StoreRouteLink) ok = n.size() == 6;
                    if (!ok) errors.push_back("route " + std::to_string(r) + " scene " + std::to_string(sc) + ": bad flag name " + n);
                }
            }
        }
    }

    // Structure: unique paths, every scene reachable, back-links written.
    std::set<std::u16string> paths;
    for (int i = 0; i < data.sceneCount; ++i)
        if (!paths.insert(data.scenes[i].path).second) errors.push_back("path used twice: " + Narrow(data.scenes[i].path));
    // Follows only Jump ends from route 0 scene 0, recording each path into a scene and, at the
    // same index, the route it came from.
    std::set<std::pair<int, int>> seen{{0, 0}};
    std::vector<std::pair<int, int>> todo{{0, 0}};
    std::map<std::pair<int, int>, std::vector<RulePath>> into;  // forward paths into each scene
    std::map<std::pair<int, int>, std::vector<int>> intoFrom;
    while (!todo.empty()) {
        auto [r, s] = todo.back();
        todo.pop_back();
        const SceneEntry& sc = data.scenes[data.routes[r].firstScene + s];
        for (const RulePath& p : PathsOf(data, sc.forward)) {
            if (!p.end) {
                errors.push_back("route " + std::to_string(r) + " scene " + std::to_string(s) + ": a rule path without an end");
                continue;
            }
            if (p.end->code != StepCode::Jump) continue;
            std::pair<int, int> to{p.end->route, p.end->value};
            into[to].push_back(p);
            intoFrom[to].push_back(r);
            if (seen.insert(to).second) todo.push_back(to);
        }
    }
    // Every play comes to an end: the forward graph has no loop.
    std::map<std::pair<int, int>, int> state;  // 1 on the path, 2 done
    // Depth-first colouring: meeting a scene still marked 1 closes a cycle. The first loop found
    // is reported and the search unwinds, and only scenes reachable from 0:0 are searched.
    std::function<bool(std::pair<int, int>)> loops = [&](std::pair<int, int> at) {
        state[at] = 1;
        const SceneEntry& sc = data.scenes[data.routes[at.first].firstScene + at.second];
        for (const RulePath& p : PathsOf(data, sc.forward)) {
            if (!p.end || p.end->code != StepCode::Jump) continue;
            std::pair<int, int> to{p.end->route, p.end->value};
            if (state[to] == 1) {
                errors.push_back("route " + std::to_string(at.first) + " scene " + std::to_string(at.second) +
                                 " leads back into route " + std::to_string(to.first) + " scene " +
                                 std::to_string(to.second) + ": a loop");
                return true;
            }
            if (state[to] == 0 && loops(to)) return true;
        }
        state[at] = 2;
        return false;
    };
    loops({0, 0});
    for (int r = 0; r < kRouteCount; ++r)
        for (int s = 0; s < data.routes[r].sceneCount; ++s)
            if (!seen.count({r, s}))
                errors.push_back("route " + std::to_string(r) + " scene " + std::to_string(s) + " is never reached");
    // The backward rule's link names are split by length, with 9 characters meaning a scene link
    // and any other length a route link. Every way in must store each scene link, but route links
    // are required only on moves from another route.
    for (auto& [to, pathsIn] : into) {
        const SceneEntry& sc = data.scenes[data.routes[to.first].firstScene + to.second];
        std::set<std::u16string> sceneLinks, routeLinks;
        for (int i = 0; i < sc.backward.count; ++i) {
            const Step& st = data.steps[sc.backward.first + i];
            if (st.code != StepCode::IfLinkEquals && st.code != StepCode::JumpStored) continue;
            (std::u16string(st.name).size() == 9 ? sceneLinks : routeLinks).insert(st.name);
        }
        for (size_t k = 0; k < pathsIn.size(); ++k) {
            std::set<std::u16string> stored;
            for (const Step* e : pathsIn[k].effects)
                if (e->code == StepCode::StoreSceneLink || e->code == StepCode::StoreRouteLink) stored.insert(e->name);
            for (const auto& l : sceneLinks)
                if (!stored.count(l))
                    errors.push_back("route " + std::to_string(to.first) + " scene " + std::to_string(to.second) +
                                     ": a way in does not store " + Narrow(l));
            if (intoFrom[to][k] != to.first)
                for (const auto& l : routeLinks)
                    if (!stored.count(l))
                        errors.push_back("route " + std::to_string(to.first) + " scene " + std::to_string(to.second) +
                                         ": a move in does not store " + Narrow(l));
        }
    }
    const ExpectedTotals& tot = ExpectedStoryTotals();
    auto total = [&](const char* what, int got, int want) {
        if (got != want) errors.push_back(std::string("total ") + what + " is " + std::to_string(got) + ", expected " + std::to_string(want));
    };
    total("scenes", scenes, tot.scenes);
    total("countable scenes", countable, tot.countable);
    total("route points", static_cast<int>(pointUse.size()), tot.points);
    total("endings", static_cast<int>(allEndings.size()), tot.endings);
    total("replay unlocks", static_cast<int>(allUnlocks.size()), tot.unlocks);
    if (allFlags != WordsOf(tot.flags)) errors.push_back("decision flags in use are [" + Show(allFlags) + "]");
    // Each route point must be used by exactly one scene, except point 428, which must be used by
    // two.
    for (auto [p, n] : pointUse)
        if (n != (p == 428 ? 2 : 1)) errors.push_back("route point " + std::to_string(p) + " used " + std::to_string(n) + " times");

    return errors;
}

// The routes array is taken as kRouteCount long, and the scenes and steps as long as their counts
// say.
RouteDataCopy CopyOf(const RouteData& data) {
    RouteDataCopy c;
    c.routes.assign(data.routes, data.routes + kRouteCount);
    c.scenes.assign(data.scenes, data.scenes + data.sceneCount);
    c.steps.assign(data.steps, data.steps + data.stepCount);
    return c;
}

}  // namespace plotweave::test
