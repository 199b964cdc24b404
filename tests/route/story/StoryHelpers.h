#pragma once
// Names and steps the route tests use: back-link, route back-link, path and
// route-point names of the built-in story, and one step forward or back.

#include <string>

#include "FakeEngine.h"
#include "RouteProc/RouteTable.h"

namespace plotweave::test {

std::u16string PathOf(int route, int scene);
std::u16string SceneLink(int route, int scene);  // "BS" + route code + label
std::u16string RouteLink(int route);             // "BS" + route code
std::u16string UnlockOf(int route, const char* labelAndVariant);
std::u16string PointFlag(int point);
std::u16string EndingFlag(int ending);

// One step with the exported functions; the path written goes to *path.
int StepForward(FakeEngine& e, std::u16string* path = nullptr);
int StepBack(FakeEngine& e, std::u16string* path = nullptr);

}  // namespace plotweave::test
