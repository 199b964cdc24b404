#include "tools/samplegame/Scripts.h"

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/SceneText.h"
#include "tools/samplegame/ScriptLines.h"

namespace samplegame {

namespace {

constexpr int kSecond = 24;
constexpr int kMovieFrames = 4 * kSecond;  // the story movie's length

}  // namespace

int ScenePictureIndex(const SceneInfo& scene) { return (scene.index * 3 + scene.route) % kPicturesPerStory; }

bool SceneHasVoice(const SceneInfo& scene) { return scene.number % 3 == 0; }

int SceneVoiceIndex(const SceneInfo& scene, bool male) {
    const int half = kVoicesPerStory / 2;
    return (male ? half : 0) + (scene.number / 3) % half;
}

std::string SceneScript(const SceneInfo& scene) {
    const int s = scene.story;
    std::string out = "# " + scene.display + ": story " + std::to_string(s) + ", route " +
                      std::to_string(scene.route) + ", scene " + std::to_string(scene.index) + "\r\n";
    // A chapter opening plays the story's movie first; the scene follows it.
    int t0 = 0;
    if (scene.opening) {
        out += Command("PlayMovie", {Timecode(0), kStoryMovie, "0", Timecode(kMovieFrames)});
        t0 = kMovieFrames;
    }
    const int lineLength = 5 * kSecond;
    const int textStart = t0 + 18;
    const int textEnd = textStart + 2 * lineLength + 6;
    int end = textEnd + 12;
    if (scene.choice) end += 6 * kSecond;  // time to answer
    if (scene.ending >= 0) end += 4 * kSecond;

    out += Command("CreateBG", {Timecode(t0), "0", ScenePicture(s, ScenePictureIndex(scene)), Timecode(end)});
    out += Command("BlackFade", {Timecode(t0), "IN", Timecode(t0 + 12)});
    out += Command("PlayBgm", {Timecode(0), StoryMusic(s), Timecode(end)});
    for (int k = 0; k < 2; ++k) {
        const SpokenLine line = SceneLine(s, scene.number, k);
        const int start = textStart + k * (lineLength + 6);
        // The back log writes a speaker's name from the very left of the
        // screen: a space before it gives the name its margin there.
        const std::string name = line.speaker.empty() ? "" : " " + line.speaker;
        out += Command("PrintText", {Timecode(start), name, line.text, Timecode(start + lineLength)});
        if (k == 0 && SceneHasVoice(scene) && !line.speaker.empty())
            out += Command("PlayVoice", {Timecode(start), Voice(s, SceneVoiceIndex(scene, line.male)), line.male ? "1" : "0",
                                         kVoiceKey, Timecode(start + 3 * kSecond)});
    }
    if (scene.number % 5 == 2) {
        static const char* const kEffects[3] = {"wave", "bell", "steps"};
        out += Command("PlaySe", {Timecode(textStart + kSecond), "0", SoundEffect(s, kEffects[scene.number % 3]),
                                  Timecode(textStart + 3 * kSecond)});
    }
    if (scene.choice) {
        out += Command("SetSELECT", {Timecode(textEnd), ChoiceText(s, scene.number, 0), ChoiceText(s, scene.number, 1),
                                     Timecode(end - 6)});
    }
    if (scene.ending >= 0) {
        // The ending roll is the scene's skip point: a super skip over the
        // story stops just before it, so the ending is always seen.
        out += Command("SkipFRAME", {Timecode(textEnd)});
        out += Command("EndBGM", {Timecode(textEnd), kEndingMusic, Timecode(end)});
        out += Command("EndRoll", {Timecode(textEnd), kStoryMovie, Timecode(textEnd + kMovieFrames)});
    }
    if (!scene.choice) out += Command("BlackFade", {Timecode(end - 12), "OUT", Timecode(end)});
    out += Command("Next", {Timecode(end)});
    return out;
}

void AddScripts(GameFiles& files, const std::vector<SceneInfo>& scenes) {
    for (const SceneInfo& scene : scenes) {
        const std::string text = SceneScript(scene);
        files.AddText("Script", scene.path + ".tcs", text);
        files.AddText("Script", "English/" + scene.path + ".eng.tcs", text);
    }
}

}  // namespace samplegame
