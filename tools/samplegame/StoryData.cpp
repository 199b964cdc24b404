/*
 * Turns the route library's built-in tables into one SceneInfo per scene, route by route, reading
 * each scene's forward rule to mark thresholds, endings, finishes and choices. For a choice scene,
 * FollowPick runs the rule's steps once for each of the two picks to find the script each pick
 * jumps to. It treats every test as false except a Goto or a matching pick. SceneAt bounds every
 * lookup, so an empty or short route gives nullptr instead of reading past its table.
 */
#include "tools/samplegame/StoryData.h"

#include "RouteProc/RouteTable.h"
#include "platform/core/Text.h"

namespace samplegame {

namespace {

using plotweave::Rule;
using plotweave::Step;
using plotweave::StepCode;

// The index counts from the route's firstScene, and an out-of-range route or index gives nullptr.
const plotweave::SceneEntry* SceneAt(const plotweave::RouteData& data, int route, int index) {
    if (route < 0 || route >= plotweave::kRouteCount) return nullptr;
    const plotweave::RouteTable& r = data.routes[route];
    if (index < 0 || index >= r.sceneCount) return nullptr;
    return &data.scenes[r.firstScene + index];
}

// Relies on the order of StepCode: every code up to and including Goto counts as a test.
bool IsTest(StepCode c) { return c <= StepCode::Goto; }

// Where a rule leads when the choice was answered with pick, taking every
// other test as failing: the script path of the scene jumped to, or empty.
std::string FollowPick(const plotweave::RouteData& data, const Rule& rule, int pick) {
    int pc = 0;
    // pc indexes steps within the rule, and a next that leaves the rule ends the walk with an
    // empty path. The guard stops a cycle of tests after 256 steps.
    for (int guard = 0; pc >= 0 && pc < rule.count && guard < 256; ++guard) {
        const Step& st = data.steps[rule.first + pc];
        if (IsTest(st.code)) {
            const bool holds = st.code == StepCode::Goto || (st.code == StepCode::IfPick && st.value == pick);
            pc = holds ? st.next : pc + 1;
            continue;
        }
        if (st.code == StepCode::Jump) {
            const plotweave::SceneEntry* target = SceneAt(data, st.route, st.value);
            return target ? WideToUtf8(target->path) : std::string();
        }
        if (st.code == StepCode::JumpStored || st.code == StepCode::Finish) return {};
        ++pc;
    }
    return {};
}

}  // namespace

std::vector<SceneInfo> CollectScenes() {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    std::vector<SceneInfo> scenes;
    for (int route = 0; route < plotweave::kRouteCount; ++route) {
        const plotweave::RouteTable& r = data.routes[route];
        for (int i = 0; i < r.sceneCount; ++i) {
            const plotweave::SceneEntry& e = data.scenes[r.firstScene + i];
            SceneInfo s;
            s.path = WideToUtf8(e.path);
            s.display = e.display;
            s.route = route;
            s.index = i;
            s.story = r.story;
            // Taken before the push, so the first scene gets 0, the second 1, and so on across all
            // routes.
            s.number = static_cast<int>(scenes.size());
            s.opening = i == r.opening;
            const Rule& rule = e.forward;
            for (int k = 0; k < rule.count; ++k) {
                const Step& st = data.steps[rule.first + k];
                if (st.code == StepCode::IfThreshold) s.threshold = true;
                // A later Ending step overwrites an earlier one, so the last one in the rule wins.
                if (st.code == StepCode::Ending) s.ending = st.value;
                if (st.code == StepCode::Finish) s.finish = true;
            }
            // The first test of the rule decides whether the scene is a choice.
            for (int k = 0; k < rule.count; ++k) {
                const Step& st = data.steps[rule.first + k];
                if (IsTest(st.code)) {
                    s.choice = st.code == StepCode::IfPick;
                    break;
                }
            }
            if (s.choice)
                for (int pick = 0; pick < 2; ++pick) s.pickTargets[pick] = FollowPick(data, rule, pick);
            scenes.push_back(std::move(s));
        }
    }
    return scenes;
}

std::string FirstScript() {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    const plotweave::SceneEntry* first = SceneAt(data, 0, 0);
    return first ? WideToUtf8(first->path) : std::string();
}

}  // namespace samplegame
