#pragma once
// The constant route data: one RouteTable per route, its scenes, and the rules
// that move the story forward and back, stored as small step programs.
//
// A rule is a run of steps executed in order. Test steps jump to another step
// of the same rule when their test holds and fall through otherwise; effect
// steps change flags; a jump step or a finish step ends the rule. The tables are
// generated at build time from the readable route files in RouteProc/data/.

#include <cstdint>

namespace plotweave {

enum class StepCode : uint8_t {
    // Tests: continue at step `next` when the test holds.
    IfPick,       // the pick of the last choice equals value
    IfFlag,       // game boolean `name` (a decision flag) is set
    IfFeeling,    // "001" greater than "002" (signed, strictly)
    IfThreshold,  // the current scene's counter lies above its threshold
    IfLinkEquals, // game integer `name` (a back-link) equals value
    Goto,         // continue at step `next`
    // Effects.
    SetFlag,        // game boolean `name` := true
    ClearFlag,      // game boolean `name` := false
    StoreSceneLink, // game integer `name` := the current scene
    StoreRouteLink, // game integer `name` := the current route ("ROUTE")
    Unlock,         // system boolean `name` := true (replay unlock)
    Ending,         // register ending `value`
    ClearBackLog,
    SetRouteEnd,
    // Ends of a rule.
    Jump,        // route `route`, scene `value`; `backward` selects the clearing mode
    JumpStored,  // route `route`, scene read from game integer `name`
    Finish,      // end of story; `value` 1 clears the logo flag
};

struct Step {
    StepCode code;
    bool backward;
    int16_t route;
    int16_t value;
    int16_t next;
    const char16_t* name;
};

struct Rule {
    int32_t first;  // index of the first step in RouteData::steps
    int32_t count;  // 0: the scene has no rule
};

struct SceneEntry {
    const char16_t* path;   // "01/01-01-A05"
    const char* display;    // "01-01-A05": settings key and list name
    int16_t point;          // route point, -1 for none
    Rule forward;
    Rule backward;
};

struct RouteTable {
    int16_t number;
    int16_t story;
    const char* code;       // "01_01"
    int32_t firstScene;     // index in RouteData::scenes
    int16_t sceneCount;     // the full script table
    int16_t countable;      // the leading entries that count as readable
    int16_t opening;        // entry of the chapter opening, -1 for none
};

constexpr int kRouteCount = 55;

// The whole story: all routes with their scenes and rule steps.
struct RouteData {
    const RouteTable* routes;  // kRouteCount entries, by route number
    const SceneEntry* scenes;
    int32_t sceneCount;
    const Step* steps;
    int32_t stepCount;
};

// The story built into the library.
const RouteData& BuiltInRoutes();

}  // namespace plotweave
