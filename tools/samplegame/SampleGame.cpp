#include "tools/samplegame/SampleGame.h"

#include <filesystem>

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/FontFile.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"
#include "tools/samplegame/MenuArt.h"
#include "tools/samplegame/MenuScreens.h"
#include "tools/samplegame/Movies.h"
#include "tools/samplegame/ScenePictures.h"
#include "tools/samplegame/Scripts.h"
#include "tools/samplegame/Sounds.h"
#include "tools/samplegame/StoryData.h"
#include "tools/samplegame/TextPainter.h"

namespace samplegame {
namespace fs = std::filesystem;

bool BuildSampleGame(const Options& options, GameFiles* files, std::string* error) {
    const std::string fontPath = options.fontPath.empty() ? DefaultFontPath() : options.fontPath;
    TextPainter text;
    if (!text.Open(fontPath, error)) return false;

    const std::vector<SceneInfo> scenes = CollectScenes();
    if (scenes.empty()) {
        *error = "the route library holds no scenes";
        return false;
    }
    IniOptions ini;
    ini.errorLog = options.errorLog;
    AddIniFiles(*files, ini, scenes);
    AddScripts(*files, scenes);
    AddScenePictures(*files);
    AddScreenPictures(*files, text, scenes);

    const MenuArt art(text);
    // The gallery's thumbnails show the pictures of the stories in turn.
    AddMenuScreens(*files, art, [](int entry, int w, int h) {
        return DrawScene(1 + entry % kStories, entry / kStories % kPicturesPerStory, w, h);
    });
    const std::string englishFontPath = !options.englishFontPath.empty() ? options.englishFontPath
                                        : !options.fontPath.empty()      ? options.fontPath
                                                                         : DefaultEnglishFontPath();
    return AddFontFiles(*files, fontPath, englishFontPath, error) && AddSounds(*files, error) && AddMovies(*files, text, error);
}

bool WriteSampleGame(const std::string& folder, const Options& options, std::string* error) {
    GameFiles files;
    if (!BuildSampleGame(options, &files, error)) return false;
    std::error_code ec;
    const fs::path packs = fs::path(folder) / "Packs";
    fs::create_directories(packs, ec);
    if (ec) {
        *error = "cannot create " + packs.string() + ": " + ec.message();
        return false;
    }
    return files.WritePacks(packs.string(), error);
}

}  // namespace samplegame
