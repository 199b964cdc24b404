#pragma once
// The route module: the eight operations of one route over its constant table.
// Every route uses the same module; what sets routes apart is their data.

#include "RouteProc/RouteTable.h"

struct IEngine;

namespace plotweave {

class RouteModule {
public:
    RouteModule(const RouteData& data, int route);

    // Sets (forward) or clears (backward) the route point of the scene.
    void MarkRoutePoint(IEngine* engine, bool forward, int scene) const;
    // Places "ROUTE" and "SCENE" on the scene and writes its path; a backward
    // (clearing) jump first clears the scene's route point.
    void JumpToScene(IEngine* engine, char16_t* out, int capacity, int scene, bool forward) const;
    // Leaves the current scene forward. 1: a path or the empty text of an
    // ending was written; 0: the story ended without a rule.
    int NextScript(char16_t* out, int capacity, IEngine* engine) const;
    // Steps back from the current scene. 1 with the path; 0 when the story ended.
    int BackScript(char16_t* out, int capacity, IEngine* engine) const;
    // Places the position on the entry with that path; 1 when found.
    int SearchScript(const char16_t* path, IEngine* engine) const;
    // The current scene's map marker, or the story's last route point.
    int GetMapPosition(IEngine* engine) const;
    // 1 when a countable entry has that path.
    int HasScript(const char16_t* path) const;
    // Applies (apply != 0) or reverts the feeling changes of the scene the
    // current choice leads to. Returns "SCENE".
    int ApplyChoiceFeeling(IEngine* engine, int apply) const;

    const RouteTable& Table() const { return m_data.routes[m_route]; }
    const SceneEntry* Scene(int scene) const;
    // The target a rule leads to with the current flags and pick, without
    // running its effects; false when it ends the story.
    bool Preview(IEngine* engine, const Rule& rule, int scene, int& route, int& target) const;
    // Whether the scene's forward rule reads the pick first.
    bool IsChoice(int scene) const;

private:
    int Run(IEngine* engine, const Rule& rule, int scene, char16_t* out, int capacity) const;
    bool EnteredByPick(int fromRoute, int fromScene, int scene) const;

    const RouteData& m_data;
    int m_route;
};

// The module of a route 0 to 54 of the built-in story.
const RouteModule& ModuleOf(int route);

}  // namespace plotweave
