#pragma once
// The pictures of the story and around it, drawn in code: the scenes of each
// story (a harbour under a sky that changes with the story, with one or two
// figures), the mouth frames of the speaking figure, the title background,
// the chapter titles, the loading and popup backgrounds and the endings.

#include <vector>

#include "tools/samplegame/Canvas.h"
#include "tools/samplegame/StoryData.h"

namespace samplegame {

class GameFiles;
class TextPainter;

// Scene picture k of a story at any size (800 x 450 in the game).
Canvas DrawScene(int story, int k, int width, int height);
// Mouth frame f (0 closed, 1 half open, 2 open) of scene picture k: clear but
// for the speaker's mouth.
Canvas DrawMouth(int story, int k, int frame);
// The night harbour behind the title screen, at any size; the moon's centre
// as fractions of the size (two thirds across and a third down by default).
Canvas DrawTitleBackground(int width, int height, double moonX = 2.0 / 3, double moonY = 1.0 / 3);

void AddScenePictures(GameFiles& files);
void AddScreenPictures(GameFiles& files, const TextPainter& text, const std::vector<SceneInfo>& scenes);

}  // namespace samplegame
