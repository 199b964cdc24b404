/*
 * Interprets the constant routing tables. Each scene has a forward and a backward rule: a run of
 * steps in the shared RouteData where test steps branch and effect steps change game state, until
 * a jump or finish step settles the next scene. The position lives in the game ints "ROUTE" and
 * "SCENE", which jumps and SearchScript write and NextScript and BackScript read. Preview walks
 * the same tests without effects, so feeling changes can be applied or reverted by target.
 * ModuleOf builds one module per route on first use.
 */
#include "RouteProc/RouteModule.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "RouteProc/FeelingSettings.h"
#include "RouteProc/RouteState.h"
#include "RouteProc/TextUtil.h"
#include "common/IEngine.h"

namespace plotweave {

RouteModule::RouteModule(const RouteData& data, int route) : m_data(data), m_route(route) {}

// scene is an index within this route, mapping to entry firstScene + scene, and is bounded by
// sceneCount rather than countable.
const SceneEntry* RouteModule::Scene(int scene) const {
    const RouteTable& t = Table();
    if (scene < 0 || scene >= t.sceneCount) return nullptr;
    return &m_data.scenes[t.firstScene + scene];
}

void RouteModule::MarkRoutePoint(IEngine* engine, bool forward, int scene) const {
    const SceneEntry* s = Scene(scene);
    if (s) SetRoutePoint(engine, s->point, s->path, forward);
}

void RouteModule::JumpToScene(IEngine* engine, char16_t* out, int capacity, int scene, bool forward) const {
    const SceneEntry* s = Scene(scene);
    if (!s) return;
    // The target scene's point is cleared in this module before the position moves onto it.
    if (!forward) MarkRoutePoint(engine, false, scene);
    engine->SetGameInt(u"ROUTE", m_route);
    engine->SetGameInt(u"SCENE", scene);
    CopyText(out, capacity, s->path);
}

namespace {

// Guard against a malformed rule: every rule is far shorter.
constexpr int kMaxStepsRun = 4096;

// Reads the pick once per rule.
class PickReader {
public:
    // One reader is shared by every test of a rule walk. All IfPick tests therefore compare
    // against the same result, and the engine is asked at most once.
    explicit PickReader(IEngine* engine) : m_engine(engine) {}
    int Get() {
        if (!m_pick) m_pick = m_engine->GetSelectResult();
        return *m_pick;
    }

private:
    IEngine* m_engine;
    std::optional<int> m_pick;
};

}  // namespace

// Evaluates one test step.
static bool TestHolds(IEngine* engine, const Step& st, PickReader& pick, const char16_t* scenePath) {
    switch (st.code) {
        case StepCode::IfPick: return pick.Get() == st.value;
        case StepCode::IfFlag: return engine->GetGameBool(st.name) != 0;
        case StepCode::IfFeeling: return engine->GetGameInt(u"001") > engine->GetGameInt(u"002");
        case StepCode::IfThreshold: return FeelingSettings::Instance().CheckStanderdScript(engine, scenePath);
        case StepCode::IfLinkEquals: return engine->GetGameInt(st.name) == st.value;
        case StepCode::Goto: return true;
        default: return false;
    }
}

// Relies on the order of the step codes: every code up to and including Goto is a test, and every
// later one is an effect or an end.
static bool IsTest(StepCode c) { return c <= StepCode::Goto; }

// From step pc, follows the tests of the rule to the next effect or end step;
// -1 when the rule runs out.
static int NextAction(IEngine* engine, const RouteData& data, const Rule& rule, int pc, PickReader& pick,
                      const char16_t* scenePath) {
    // A holding test moves to st.next and a failing one to the next step. Take steps IfPick 1 next
    // 2, Goto next 3, Jump A, Jump B: pick 1 reaches Jump A, and any other pick goes through the
    // Goto to Jump B. Since next may point backwards, the guard stops a loop.
    for (int guard = 0; pc >= 0 && pc < rule.count && guard < kMaxStepsRun; ++guard) {
        const Step& st = data.steps[rule.first + pc];
        if (!IsTest(st.code)) return pc;
        pc = TestHolds(engine, st, pick, scenePath) ? st.next : pc + 1;
    }
    return -1;
}

int RouteModule::Run(IEngine* engine, const Rule& rule, int scene, char16_t* out, int capacity) const {
    const SceneEntry* self = Scene(scene);
    PickReader pick(engine);
    // After each effect the walk resumes at pc + 1, so effects run in order and a later IfFlag
    // test sees flags set earlier in the same rule.
    for (int pc = NextAction(engine, m_data, rule, 0, pick, self->path); pc >= 0;
         pc = NextAction(engine, m_data, rule, pc + 1, pick, self->path)) {
        const Step& st = m_data.steps[rule.first + pc];
        switch (st.code) {
            case StepCode::SetFlag: engine->SetGameBool(st.name, 1); break;
            case StepCode::ClearFlag: engine->SetGameBool(st.name, 0); break;
            case StepCode::StoreSceneLink: engine->SetGameInt(st.name, scene); break;
            case StepCode::StoreRouteLink: engine->SetGameInt(st.name, engine->GetGameInt(u"ROUTE")); break;
            case StepCode::Unlock: engine->SetSystemBool(st.name, 1); break;
            case StepCode::Ending: RegisterEnding(engine, st.value); break;
            case StepCode::ClearBackLog: engine->ClearBackLog(); break;
            case StepCode::SetRouteEnd: engine->SetRouteEnd(1); break;
            case StepCode::Jump:
                // A step marked backward passes forward as false, which makes JumpToScene clear
                // the target's route point.
                ModuleOf(st.route).JumpToScene(engine, out, capacity, st.value, !st.backward);
                return 1;
            case StepCode::JumpStored: {
                const RouteModule& target = ModuleOf(st.route);
                int stored = engine->GetGameInt(st.name);
                // A value this table never wrote is not used as an index.
                if (!target.Scene(stored)) stored = 0;
                target.JumpToScene(engine, out, capacity, stored, !st.backward);
                return 1;
            }
            case StepCode::Finish:
                EndStory(engine, out, capacity, st.value != 0);
                return 1;
            default: break;
        }
    }
    // A rule that runs out without a jump ends the story.
    EndStory(engine, out, capacity, false);
    return 0;
}

// Walks the rule like Run but executes no effect. The first Jump or JumpStored supplies route and
// target, with an unknown stored index becoming 0 as in Run; Finish or running out gives false.
bool RouteModule::Preview(IEngine* engine, const Rule& rule, int scene, int& route, int& target) const {
    const SceneEntry* self = Scene(scene);
    if (!self) return false;
    PickReader pick(engine);
    for (int pc = NextAction(engine, m_data, rule, 0, pick, self->path); pc >= 0;
         pc = NextAction(engine, m_data, rule, pc + 1, pick, self->path)) {
        const Step& st = m_data.steps[rule.first + pc];
        if (st.code == StepCode::Jump) {
            route = st.route;
            target = st.value;
            return true;
        }
        if (st.code == StepCode::JumpStored) {
            route = st.route;
            target = engine->GetGameInt(st.name);
            if (!ModuleOf(st.route).Scene(target)) target = 0;
            return true;
        }
        if (st.code == StepCode::Finish) return false;
    }
    return false;
}

bool RouteModule::IsChoice(int scene) const {
    const SceneEntry* s = Scene(scene);
    if (!s) return false;
    // Only the first test step decides; effect steps before it are skipped.
    for (int i = 0; i < s->forward.count; ++i) {
        const Step& st = m_data.steps[s->forward.first + i];
        if (IsTest(st.code)) return st.code == StepCode::IfPick;
    }
    return false;
}

// Whether the pick of (fromRoute, fromScene) may lead into this route's scene.
bool RouteModule::EnteredByPick(int fromRoute, int fromScene, int scene) const {
    const RouteModule& from = ModuleOf(fromRoute);
    if (!from.IsChoice(fromScene)) return false;
    const SceneEntry* s = from.Scene(fromScene);
    // Only a direct Jump to this route and scene counts; JumpStored targets are not considered.
    for (int i = 0; i < s->forward.count; ++i) {
        const Step& st = m_data.steps[s->forward.first + i];
        if (st.code == StepCode::Jump && st.route == m_route && st.value == scene) return true;
    }
    return false;
}

int RouteModule::NextScript(char16_t* out, int capacity, IEngine* engine) const {
    int scene = engine->GetGameInt(u"SCENE");
    const SceneEntry* s = Scene(scene);
    if (!s) {
        EndStory(engine, out, capacity, false);
        return 0;
    }
    // The current scene's route point is set before its rule runs, so it is recorded even when the
    // rule ends the story.
    MarkRoutePoint(engine, true, scene);
    if (s->forward.count == 0) {
        EndStory(engine, out, capacity, false);
        return 0;
    }
    return Run(engine, s->forward, scene, out, capacity);
}

int RouteModule::BackScript(char16_t* out, int capacity, IEngine* engine) const {
    int scene = engine->GetGameInt(u"SCENE");
    const SceneEntry* s = Scene(scene);
    if (!s || s->backward.count == 0) {
        EndStory(engine, out, capacity, false);
        return 0;
    }
    // The scene's feeling changes were added only when the pick of the scene
    // stepped back to led here.
    int fromRoute = 0, fromScene = 0;
    // Preview must come before Run, which moves the position. The changes reverted are those
    // listed for this scene's path, undoing what ApplyChoiceFeeling added when the pick led here.
    if (Preview(engine, s->backward, scene, fromRoute, fromScene) && EnteredByPick(fromRoute, fromScene, scene))
        FeelingSettings::Instance().ApplyFeelingScript(engine, s->path, false);
    return Run(engine, s->backward, scene, out, capacity);
}

int RouteModule::SearchScript(const char16_t* path, IEngine* engine) const {
    if (!path) return 0;
    std::u16string_view wanted = path;
    const RouteTable& t = Table();
    // Unlike HasScript, this scans all scenes, not only countable ones; the first match wins.
    for (int i = 0; i < t.sceneCount; ++i) {
        if (wanted == m_data.scenes[t.firstScene + i].path) {
            engine->SetGameInt(u"ROUTE", m_route);
            engine->SetGameInt(u"SCENE", i);
            return 1;
        }
    }
    return 0;
}

int RouteModule::GetMapPosition(IEngine* engine) const {
    const SceneEntry* s = Scene(engine->GetGameInt(u"SCENE"));
    const RouteTable& t = Table();
    // Turns the route point into a story-relative marker: point 312 in story 3 gives 312 - 300 +
    // 11 = 23. A scene without a positive point falls back to the story's last route point.
    if (s && s->point > 0) return s->point - 100 * t.story + 11;
    return FindLastRoutePoint(engine, t.story);
}

int RouteModule::HasScript(const char16_t* path) const {
    if (!path) return 0;
    std::u16string_view wanted = path;
    const RouteTable& t = Table();
    for (int i = 0; i < t.countable; ++i)
        if (wanted == m_data.scenes[t.firstScene + i].path) return 1;
    return 0;
}

int RouteModule::ApplyChoiceFeeling(IEngine* engine, int apply) const {
    int scene = engine->GetGameInt(u"SCENE");
    // A scene that is not a choice changes nothing; SCENE is returned either way.
    if (!IsChoice(scene)) return scene;
    int route = 0, target = 0;
    // The feelings applied are those listed for the scene the current pick leads to.
    if (Preview(engine, Scene(scene)->forward, scene, route, target)) {
        const SceneEntry* to = ModuleOf(route).Scene(target);
        if (to) FeelingSettings::Instance().ApplyFeelingScript(engine, to->path, apply != 0);
    }
    return scene;
}

const RouteModule& ModuleOf(int route) {
    // Built once, on the first call. The index sequence constructs each element directly because
    // RouteModule holds a reference and has no default constructor. route is not range-checked
    // here.
    static const std::array<RouteModule, kRouteCount> modules = [] {
        const RouteData& data = BuiltInRoutes();
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return std::array<RouteModule, kRouteCount>{RouteModule(data, static_cast<int>(I))...};
        }(std::make_index_sequence<kRouteCount>{});
    }();
    return modules[static_cast<size_t>(route)];
}

}  // namespace plotweave
