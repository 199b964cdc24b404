#include "tools/samplegame/FontFile.h"

#include "tools/fontbuilder/FontBuild.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"

namespace samplegame {

// Printable ASCII for the scripts and the captions, and the few further
// characters the menus write: the ideographic space, and the full-width
// percent sign of the route map's completion.
constexpr const char* kFontCharacters = "0x20-0x7E,0xA0,0x2026,0x2014,0x3000,0xFF05";

bool AddFontFiles(GameFiles& files, const std::string& fontPath, std::string* error) {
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
        FILM::FontBuildResult result;
        if (!FILM::BuildFontData(options, &result, error)) return false;
        const std::string name = english ? kEnglishFontFile : kFontFile;
        files.Add("System", name.substr(prefix.size()), std::move(result.file));
    }
    return true;
}

}  // namespace samplegame
