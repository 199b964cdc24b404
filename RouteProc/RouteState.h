#pragma once
// The story's position and milestones in the engine's flags: "ROUTE" and
// "SCENE", the route points "SP%03d", the ending records and the end of a story.

#include <string>

struct IEngine;

namespace plotweave {

// Story number 1 to 6 of a route 0 to 54; 0 for any other value.
int StoryOfRoute(int route);

// "ROUTE" := 0, then "SCENE" := 0.
void ResetRoute(IEngine* engine);
// Forward: records the point through the engine (both stores and the back
// log). Backward: clears the game flag only. Points of 0 or less do nothing.
void SetRoutePoint(IEngine* engine, int point, const char16_t* scriptPath, bool forward);
// Map marker (n + 11) of the highest point of the story set in the game flags; 0 for none.
int FindLastRoutePoint(IEngine* engine, int story);
// Records ending n in the system flags and in this play's flags.
void RegisterEnding(IEngine* engine, int ending);
// Ends the story: optionally clears "FLAG_LOGO", empties the back log, sets
// "ROUTE" to -1 and writes the empty text.
void EndStory(IEngine* engine, char16_t* out, int capacity, bool clearLogo);

// Name of a route-point flag: "SP%03d".
std::u16string RoutePointName(int point);

}  // namespace plotweave
