/*
 * Keeps the story's place in engine flags: routes map to stories by fixed number ranges, route
 * points are game booleans named by RoutePointName, and endings are written to both the system and
 * game stores. Each function acts only through the IEngine it is given.
 */
#include "RouteProc/RouteState.h"

#include <cstdio>

#include "RouteProc/TextUtil.h"
#include "common/IEngine.h"

namespace plotweave {
namespace {

// Number of route points of each story 1 to 6.
constexpr int kPointsPerStory[7] = {0, 4, 9, 11, 35, 57, 45};

}  // namespace

int StoryOfRoute(int route) {
    if (route == 0) return 1;
    if (route >= 1 && route <= 3) return 2;
    if (route >= 4 && route <= 5) return 3;
    // The ranges are contiguous and do not overlap, so route 7 gives 4; negative values and values
    // above 54 fall through to 0.
    if (route >= 6 && route <= 18) return 4;
    if (route >= 19 && route <= 31) return 5;
    if (route >= 32 && route <= 54) return 6;
    return 0;
}

std::u16string RoutePointName(int point) {
    char name[64];
    // The width is only a minimum: 5 gives "SP005", 1234 gives "SP1234".
    std::snprintf(name, sizeof name, "SP%03d", point);
    return AsciiToWide(name);
}

void ResetRoute(IEngine* engine) {
    engine->SetGameInt(u"ROUTE", 0);
    engine->SetGameInt(u"SCENE", 0);
}

void SetRoutePoint(IEngine* engine, int point, const char16_t* scriptPath, bool forward) {
    if (point <= 0) return;
    if (forward) {
        engine->AddRoutePoint(point, scriptPath);
        return;
    }
    engine->SetGameBool(RoutePointName(point).c_str(), 0);
}

int FindLastRoutePoint(IEngine* engine, int story) {
    if (story < 1 || story > 6) return 0;
    // Tries indices from the highest down, so story 2 tries SP208 to SP200; if SP203 is the first
    // set flag found, the result is 14.
    for (int n = kPointsPerStory[story] - 1; n >= 0; --n) {
        if (engine->GetGameBool(RoutePointName(100 * story + n).c_str())) return n + 11;
    }
    return 0;
}

void RegisterEnding(IEngine* engine, int ending) {
    char name[128];
    std::snprintf(name, sizeof name, "[End%02d]=\"", ending);
    std::u16string wide = AsciiToWide(name);
    if (!engine->GetSystemBool(wide.c_str())) engine->SetSystemBool(wide.c_str(), 1);
    if (!engine->GetSystemBool(u"EndClear")) engine->SetSystemBool(u"EndClear", 1);
    engine->SetSystemInt(u"EndNo", ending);
    engine->SetGameBool(u"EndClear", 1);
    engine->AddScriptChangeLog();
}

void EndStory(IEngine* engine, char16_t* out, int capacity, bool clearLogo) {
    if (clearLogo) engine->SetSystemBool(u"FLAG_LOGO", 0);
    engine->ClearBackLog();
    engine->SetGameInt(u"ROUTE", -1);
    CopyText(out, capacity, u"");
}

}  // namespace plotweave
