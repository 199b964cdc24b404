// The exported story-routing functions: dispatch by the game flag "ROUTE" to
// the route modules, and the queries of the engine and the menus.

#include <string_view>

#include "RouteProc/FeelingSettings.h"
#include "RouteProc/RouteModule.h"
#include "RouteProc/RouteState.h"
#include "RouteProc/TextUtil.h"
#include "common/IEngine.h"
#include "common/PlotweaveExports.h"

namespace {

using plotweave::kRouteCount;
using plotweave::ModuleOf;

// A route hands over to another at most this many times within one call.
constexpr int kDispatchAttempts = 10;

// ModuleOf indexes without checking, so the calls here test the route with this first.
bool IsRoute(int route) { return route >= 0 && route < kRouteCount; }

int CurrentRoute(IEngine* engine) { return engine->GetGameInt(u"ROUTE"); }

// Calls step on the module named by ROUTE. When step returns false, ROUTE is read again and step
// is retried on whichever module it now names, so a route that moved the position hands over.
// Returns 0 for a null engine, for an out-of-range route, or after kDispatchAttempts failures.
template <class Step>
int Dispatch(IEngine* engine, Step step) {
    if (!engine) return 0;
    for (int attempt = 0; attempt < kDispatchAttempts; ++attempt) {
        int route = CurrentRoute(engine);
        if (!IsRoute(route)) return 0;
        if (step(ModuleOf(route))) return 1;
    }
    return 0;
}

}  // namespace

extern "C" {

int GetNextScriptFile(IEngine* engine, char16_t* out, int capacity) {
    return Dispatch(engine, [&](const plotweave::RouteModule& m) { return m.NextScript(out, capacity, engine); });
}

int GetBackScriptFile(IEngine* engine, char16_t* out, int capacity) {
    return Dispatch(engine, [&](const plotweave::RouteModule& m) { return m.BackScript(out, capacity, engine); });
}

// Searches every route for path, starting at start and wrapping round, so start 2 tries 2, 3 and
// so on, then 0 and 1. The first route whose table holds the path takes the position. An
// out-of-range start resets the route and finds nothing.
int searchRoot(const char16_t* path, int start, IEngine* engine) {
    if (!engine) return 0;
    if (!IsRoute(start)) {
        plotweave::ResetRoute(engine);
        return 0;
    }
    for (int i = 0; i < kRouteCount; ++i) {
        if (ModuleOf((start + i) % kRouteCount).SearchScript(path, engine)) return 1;
    }
    // No table holds the path: the position stays where it was.
    return 0;
}

// Returns what ApplyChoiceFeeling returns, which is the current SCENE. Returns 0 with no engine or
// no valid route.
int SetFeeling(IEngine* engine, int apply) {
    if (!engine) return 0;
    int route = CurrentRoute(engine);
    if (!IsRoute(route)) return 0;
    return ModuleOf(route).ApplyChoiceFeeling(engine, apply);
}

// Gives 1 only at scene 0 of a valid route whose table has a non-negative opening.
int CheckScriptNo(IEngine* engine) {
    if (!engine) return 0;
    int route = CurrentRoute(engine);
    int scene = engine->GetGameInt(u"SCENE");
    return scene == 0 && IsRoute(route) && ModuleOf(route).Table().opening >= 0 ? 1 : 0;
}

float GetVersionToRoute(IEngine*) { return 1.0f; }

void LoadInitScript(IEngine* engine) { plotweave::FeelingSettings::Instance().Load(engine); }

void ZeroReset(IEngine* engine) {
    if (engine) plotweave::FeelingSettings::Instance().ZeroReset(engine);
}

// The route's own story wins; with none, a cleared ending gives 6 and otherwise 0.
int GetStory(IEngine* engine) {
    if (!engine) return 0;
    int story = plotweave::StoryOfRoute(CurrentRoute(engine));
    if (story) return story;
    return engine->GetGameBool(u"EndClear") ? 6 : 0;
}

// storyIndex counts from 0 while GetStory counts from 1, so index 2 matches story 3. On a match
// the route module's map position is returned.
int CheckScript(IEngine* engine, int storyIndex) {
    if (!engine || GetStory(engine) != storyIndex + 1) return 0;
    int route = CurrentRoute(engine);
    return IsRoute(route) ? ModuleOf(route).GetMapPosition(engine) : 0;
}

// Most routes sit on a fixed page; the rest choose by the map marker. Route 40, for example, gives
// page 1 at marker 23, page 3 at 49, page 0 at 12 or 20, and page 2 otherwise. Unlisted routes
// give 0.
int GetRouteMapPage(IEngine* engine, int storyIndex) {
    if (!engine) return 0;
    int route = CurrentRoute(engine);
    auto marker = [&] { return CheckScript(engine, storyIndex); };
    switch (route) {
        case 0: case 1: case 2: case 3: case 5: case 22: case 27: case 32: case 38: case 39: case 41: case 42:
        case 46:
            return 0;
        case 6: case 7: case 8: case 9: case 14: case 23: case 26: case 30: case 31: case 34: case 47: case 48:
            return 1;
        case 10: case 11: case 12: case 18: case 19: case 20: case 24: case 28: case 43: case 44: case 50: case 53:
        case 54:
            return 2;
        case 13: case 25: case 33: case 35: case 36: case 37: case 45: case 52:
            return 3;
        case 4: return marker() == 12 ? 0 : 1;
        case 15: {
            int m = marker();
            return m == 28 || m == 39 || m == 43 ? 2 : 3;
        }
        case 16: case 17: return marker() == 19 ? 1 : 0;
        case 21: return marker() == 41 ? 2 : 3;
        case 29: {
            int m = marker();
            return m == 43 || m == 57 ? 2 : 3;
        }
        case 40: {
            int m = marker();
            if (m == 12 || m == 20) return 0;
            if (m == 23) return 1;
            return m == 49 ? 3 : 2;
        }
        case 49: return marker() == 55 ? 3 : 2;
        case 51: return marker() == 14 ? 0 : 1;
        default: return 0;
    }
}

// Counts the countable scenes of every route whose path has its system flag set, over the same
// entries GetScriptMax totals.
int GetReadScriptCount(IEngine* engine) {
    if (!engine) return 0;
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    int read = 0;
    for (int r = 0; r < kRouteCount; ++r) {
        const plotweave::RouteTable& t = data.routes[r];
        for (int i = 0; i < t.countable; ++i)
            if (engine->GetSystemBool(data.scenes[t.firstScene + i].path)) ++read;
    }
    return read;
}

int GetScriptMax() {
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    int total = 0;
    for (int r = 0; r < kRouteCount; ++r) total += data.routes[r].countable;
    return total;
}

// Writes the position as given, with no range check.
void SetRoot(int route, int scene, IEngine* engine) {
    if (!engine) return;
    engine->SetGameInt(u"ROUTE", route);
    engine->SetGameInt(u"SCENE", scene);
}

// index is checked against all scenes of the route, not only the countable ones.
int SetScript(int route, int index, char16_t* out, int capacity) {
    if (!IsRoute(route)) return 0;
    const plotweave::SceneEntry* s = ModuleOf(route).Scene(index);
    if (!s) return 0;
    plotweave::CopyText(out, capacity, s->path);
    return 1;
}

// Fills the control with the display names of a valid route's countable scenes, or with every
// route code when route is -1; any other value leaves it empty. The first item is then selected,
// and the sink's result is returned.
int SetDigScript(IScriptListSink* sink, int controlId, int route) {
    if (!sink) return 0;
    sink->ResetContent(controlId);
    const plotweave::RouteData& data = plotweave::BuiltInRoutes();
    if (IsRoute(route)) {
        const plotweave::RouteTable& t = data.routes[route];
        for (int i = 0; i < t.countable; ++i) sink->InsertString(controlId, i, data.scenes[t.firstScene + i].display);
    } else if (route == -1) {
        for (int r = 0; r < kRouteCount; ++r) sink->InsertString(controlId, r, data.routes[r].code);
    }
    return sink->SetCurSel(controlId, 0);
}

// Only countable entries count here, unlike searchRoot, which matches any scene.
int CheckInputScript(const char16_t* path) {
    for (int r = 0; r < kRouteCount; ++r)
        if (ModuleOf(r).HasScript(path)) return 1;
    return 0;
}

}  // extern "C"
