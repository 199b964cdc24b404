#include "tools/samplegame/FontFile.h"

#include "tools/fontbuilder/FontBuild.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"

namespace samplegame {

// Printable ASCII for the scripts and the captions, and the few further
// characters the menus write: the ideographic space, and the full-width
// percent sign of the route map's completion.
constexpr const char* kFontCharacters = "0x20-0x7E,0xA0,0x2026,0x2014,0x3000,0xFF05";

// How the English letters fill their steps (see below).
constexpr double kEnglishInkFill = 0.94;
constexpr double kEnglishCondense = 1.15;
constexpr double kEnglishWeight = 0.8;

bool AddFontFiles(GameFiles& files, const std::string& fontPath, const std::string& englishFontPath,
                  std::string* error) {
    FILM::FontBuildOptions options;
    options.fontPath = fontPath;
    options.pixelSize = 30;  // the plain font; the English one takes the size that suits its steps
    options.requireAll = true;  // a character the game writes must never be blank
    if (!FILM::ParseCharacterRanges(kFontCharacters, &options.characters)) {
        *error = "bad character ranges";
        return false;
    }
    const std::string prefix = "System/";
    for (bool english : {false, true}) {
        // The English font's letters fill the steps the program gives them.
        options.englishSteps = english;
        if (english) {
            options.fontPath = englishFontPath;
            // One font serves the message window, whose common letter step is
            // 16, and the menus, which step the same letters 7 or 8 texels
            // wider (back log 23, save captions and route map 24) and show
            // them smaller. The letters come from a font made for even steps
            // and are fitted by their ink, narrowed or widened until it fills
            // nearly all of the message window's step of each letter; they
            // are drawn taller than their width asks and a little heavier. So
            // the message window's letters stand close without touching, and
            // in the menus every pair of letters stands as far apart as any
            // other, with letters large and solid enough to read as words.
            options.inkFill = kEnglishInkFill;
            options.condense = kEnglishCondense;
            options.weight = kEnglishWeight;
        }
        FILM::FontBuildResult result;
        if (!FILM::BuildFontData(options, &result, error)) return false;
        const std::string name = english ? kEnglishFontFile : kFontFile;
        files.Add("System", name.substr(prefix.size()), std::move(result.file));
    }
    return true;
}

}  // namespace samplegame
