#pragma once
// One script per scene of every route: a picture, two lines of text, now and
// then a voice and a sound effect, the story's music, a choice where the
// route asks one, the story's movie at a chapter opening and the ending roll
// where an ending is reached; each script closes with "[Next]".

#include <string>
#include <vector>

#include "tools/samplegame/StoryData.h"

namespace samplegame {

class GameFiles;

// The script text of one scene (8-bit text, quoted form).
std::string SceneScript(const SceneInfo& scene);

// The picture a scene shows (its number among the story's pictures).
int ScenePictureIndex(const SceneInfo& scene);
// Whether a scene's first line is voiced, and with which voice.
bool SceneHasVoice(const SceneInfo& scene);
// Voices 0..4 of a story are women's, 5..9 men's.
int SceneVoiceIndex(const SceneInfo& scene, bool male);

// Adds every scene's script to the "Script" pack: "<path>.tcs" and, for the
// English mode the sample runs in, "English/<path>.eng.tcs" (and the same
// below "English/English/", where the engine's loader looks today).
void AddScripts(GameFiles& files, const std::vector<SceneInfo>& scenes);

}  // namespace samplegame
