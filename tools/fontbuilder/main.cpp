// fontbuilder: renders a font data file from a TrueType/OpenType font.
//
//   fontbuilder --font FILE.ttf --out Glyph.fnt [--ranges 0x20-0x7E,...]
//               [--text FILE.txt]... [--pixel-size 40] [--grey 254]
//               [--english-steps] [--require-all]
//
// Characters come from --ranges and from every character of the --text files
// (for instance the game's scripts, in UTF-8); without either, printable ASCII.
// --english-steps fits the letters to the steps of English text (the size is
// then chosen to suit them); --require-all fails when the font lacks a character.
// Control characters (line breaks, tabs and the like) are never drawn and get
// no glyph.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/fontbuilder/FontBuild.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fontbuilder --font FILE --out FILE [--ranges LIST] [--text FILE]... "
                 "[--pixel-size N] [--grey N] [--english-steps] [--require-all]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    FILM::FontBuildOptions options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--english-steps") {
            options.englishSteps = true;
            continue;
        }
        if (a == "--require-all") {
            options.requireAll = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--font") {
            options.fontPath = v;
        } else if (a == "--out") {
            out = v;
        } else if (a == "--ranges") {
            if (!FILM::ParseCharacterRanges(v, &options.characters)) {
                std::fprintf(stderr, "fontbuilder: bad range list: %s\n", v.c_str());
                return 2;
            }
        } else if (a == "--text") {
            std::ifstream in(v, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "fontbuilder: cannot read %s\n", v.c_str());
                return 1;
            }
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (char16_t c : FILM::CharactersOfText(text)) options.characters.push_back(c);
        } else if (a == "--pixel-size") {
            options.pixelSize = std::atoi(v.c_str());
        } else if (a == "--grey") {
            options.grey = static_cast<uint8_t>(std::atoi(v.c_str()));
        } else {
            return Usage();
        }
    }
    if (options.fontPath.empty() || out.empty()) return Usage();
    if (options.characters.empty()) FILM::ParseCharacterRanges("0x20-0x7E", &options.characters);

    FILM::FontBuildResult result;
    std::string error;
    if (!FILM::BuildFontData(options, &result, &error)) {
        std::fprintf(stderr, "fontbuilder: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(result.file.data()), static_cast<std::streamsize>(result.file.size()));
    if (!file) {
        std::fprintf(stderr, "fontbuilder: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu glyphs at %d pixels, %zu characters not in the font, %zu bytes\n", out.c_str(),
                result.glyphs, result.pixelSize, result.missingCharacters.size(), result.file.size());
    return 0;
}
