#pragma once
// The story as the route library lays it out: every scene of every route, with
// what the sample's scripts need to know about it (its script path, its story,
// whether it asks a choice and where each pick leads, whether it closes the
// story with an ending).

#include <string>
#include <vector>

namespace samplegame {

struct SceneInfo {
    std::string path;     // "01/01-01-A05": the story folder, a slash, the script name
    std::string display;  // "01-01-A05": the path without its folder
    int route = 0;
    int index = 0;        // the scene's entry in its route's table
    int story = 1;        // 1..6
    int number = 0;       // running number of the scene in the whole story
    bool opening = false; // the chapter opening of its route
    bool choice = false;  // the scene ends with a choice of two
    std::string pickTargets[2];  // script paths the two picks lead to (empty when not a scene)
    bool threshold = false;      // a branch of the scene tests its counter's threshold
    int ending = -1;             // the ending it registers, or -1
    bool finish = false;         // the story ends after it
};

// Every scene of the route tables, route by route in table order.
std::vector<SceneInfo> CollectScenes();

// The first script of a new game.
std::string FirstScript();

}  // namespace samplegame
