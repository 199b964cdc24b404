/*
 * Builds names and paths from the built-in route table for the route tests. These are scene paths,
 * "BS" back-links made from a route code and a scene label, unlock, route-point and ending flag
 * names, and single forward or back steps through the exported functions.
 */
#include "StoryHelpers.h"

#include <cstdio>
#include <cstring>

#include "common/PlotweaveExports.h"

namespace plotweave::test {
namespace {

// Widens one byte per character, so it is only correct for ASCII text.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// "01/01-01-A05" -> "0101" and "A05".
std::u16string Code(int route) {
    // The route code is always cut from the path of the route's first scene.
    std::u16string path = PathOf(route, 0);
    return path.substr(3, 2) + path.substr(6, 2);
}
std::u16string Label(int route, int scene) { return PathOf(route, scene).substr(9); }

}  // namespace

// Indexes the flat scene array at the route's firstScene plus scene, with no bounds check.
std::u16string PathOf(int route, int scene) {
    const RouteData& data = BuiltInRoutes();
    return data.scenes[data.routes[route].firstScene + scene].path;
}

std::u16string SceneLink(int route, int scene) { return u"BS" + Code(route) + Label(route, scene); }
std::u16string RouteLink(int route) { return u"BS" + Code(route); }

std::u16string UnlockOf(int route, const char* labelAndVariant) {
    return u"REP" + Wide(BuiltInRoutes().routes[route].code) + u"_" + Wide(labelAndVariant);
}

std::u16string PointFlag(int point) {
    char name[16];
    std::snprintf(name, sizeof name, "SP%03d", point);
    return Wide(name);
}

std::u16string EndingFlag(int ending) {
    char name[16];
    // The name keeps the bracket and the opening quote, as the walker does when it looks for
    // registered endings.
    std::snprintf(name, sizeof name, "[End%02d]=\"", ending);
    return Wide(name);
}

int StepForward(FakeEngine& e, std::u16string* path) {
    // Prefilled so that *path shows "unchanged" when the call writes nothing into the buffer.
    char16_t out[260] = u"unchanged";
    int r = GetNextScriptFile(&e, out, 260);
    if (path) *path = out;
    return r;
}

int StepBack(FakeEngine& e, std::u16string* path) {
    char16_t out[260] = u"unchanged";
    int r = GetBackScriptFile(&e, out, 260);
    if (path) *path = out;
    return r;
}

}  // namespace plotweave::test
