#pragma once
// The words of the sample story: who speaks, what they say, and what the
// choices offer, made up from a few phrases per story so that every scene
// reads a little differently. Plain ASCII without commas or double quotes,
// which the script's argument lists use.

#include <string>

namespace samplegame {

struct SpokenLine {
    std::string speaker;  // empty for the narrator
    std::string text;
    bool male = false;
};

// Line k (0 or 1) of the scene with this running number in a story.
SpokenLine SceneLine(int story, int sceneNumber, int k);
// The two answers of a choice scene.
std::string ChoiceText(int story, int sceneNumber, int pick);
// The story's title, shown on its chapter picture.
std::string StoryTitle(int story);

}  // namespace samplegame
