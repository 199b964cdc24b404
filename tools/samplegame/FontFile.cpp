#include "tools/samplegame/FontFile.h"

#include "tools/fontbuilder/FontBuild.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/IniFiles.h"

namespace samplegame {

bool AddFontFiles(GameFiles& files, const std::string& fontPath, std::string* error) {
    FILM::FontBuildOptions options;
    options.fontPath = fontPath;
    // The engine steps English letters 16 texels apart (plus its kerning), so
    // the letters are drawn at a size whose own advances come near that.
    options.pixelSize = 30;
    // Printable ASCII, the ideographic space and a few marks for the save captions.
    if (!FILM::ParseCharacterRanges("0x20-0x7E,0xA0,0x2026,0x2014,0x3000", &options.characters)) {
        *error = "bad character ranges";
        return false;
    }
    FILM::FontBuildResult result;
    if (!FILM::BuildFontData(options, &result, error)) return false;
    const std::string prefix = "System/";
    files.Add("System", std::string(kFontFile).substr(prefix.size()), result.file);
    files.Add("System", std::string(kEnglishFontFile).substr(prefix.size()), std::move(result.file));
    return true;
}

}  // namespace samplegame
