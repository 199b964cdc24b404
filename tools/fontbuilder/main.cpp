// fontbuilder: renders a font data file from a TrueType/OpenType font.
//
//   fontbuilder --font FILE.ttf --out Glyph.fnt [--ranges 0x20-0x7E,...]
//               [--text FILE.txt]... [--text-encoding auto|unicode|cp932]
//               [--pixel-size 40] [--grey 254] [--english-steps] [--require-all]
//
// Characters come from --ranges and from every character of the --text files
// (for instance the game's scripts); without either, printable ASCII. Text
// files are read as the program reads scripts: "unicode" as with the engine
// setting "[UnicodeFile]" on (a byte-order mark chooses UTF-32 or UTF-16, LE or
// BE; without one UTF-8), "cp932" as with it off; "auto" (the default) reads a
// file with a mark, or one that is UTF-8, as Unicode, and any other as CP932,
// with a note.
// --english-steps fits the letters to the steps of English text (the size is
// then chosen to suit them); --require-all fails when the font lacks a character.
// Control characters (line breaks, tabs and the like) are never drawn and get
// no glyph.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fontbuilder/FontBuild.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fontbuilder --font FILE --out FILE [--ranges LIST] [--text FILE]... "
                 "[--text-encoding auto|unicode|cp932] [--pixel-size N] [--grey N] [--english-steps] "
                 "[--require-all]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    FILM::FontBuildOptions options;
    std::string out;
    std::vector<std::string> texts;
    FILM::TextEncoding encoding = FILM::TextEncoding::Auto;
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
            texts.push_back(v);
        } else if (a == "--text-encoding") {
            if (v == "auto") encoding = FILM::TextEncoding::Auto;
            else if (v == "unicode") encoding = FILM::TextEncoding::Unicode;
            else if (v == "cp932") encoding = FILM::TextEncoding::Cp932;
            else return Usage();
        } else if (a == "--pixel-size") {
            options.pixelSize = std::atoi(v.c_str());
        } else if (a == "--grey") {
            options.grey = static_cast<uint8_t>(std::atoi(v.c_str()));
        } else {
            return Usage();
        }
    }
    if (options.fontPath.empty() || out.empty()) return Usage();
    for (const std::string& name : texts) {
        std::ifstream in(name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::fprintf(stderr, "fontbuilder: cannot read %s\n", name.c_str());
            return 1;
        }
        FILM::TextEncoding used = encoding;
        const std::u16string text = FILM::DecodeTextFile(bytes, encoding, &used);
        if (encoding == FILM::TextEncoding::Auto && used == FILM::TextEncoding::Cp932)
            std::fprintf(stderr, "fontbuilder: %s has no byte-order mark and is not UTF-8: read as CP932\n",
                         name.c_str());
        for (char16_t c : FILM::CharactersOfText(text)) options.characters.push_back(c);
    }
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
