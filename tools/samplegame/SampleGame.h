#pragma once
// The sample game's data folder: everything the program reads to play a whole
// small game, made in code. A "Packs" folder next to the program with the
// packs the route library names: settings ("Ini"), menus, fonts and screen
// pictures ("System"), one script per scene ("Script"), scene pictures
// ("Event00".."Event05"), music ("BGM"), menu sounds ("SysSe"), sound effects
// ("Se00".."Se05"), voices ("Voice00".."Voice05") and movies ("Movie00").

#include <string>

namespace samplegame {

class GameFiles;

struct Options {
    // "[LogCreate]" of Ini/DebugInfo.ini: the error log is written when on.
    bool errorLog = true;
    // The TrueType font the font data and the pictures' captions are made from.
    std::string fontPath;  // empty: the default font
    // The font the English glyph font is made from; empty: the default one,
    // or fontPath when that is given.
    std::string englishFontPath;
};

// Makes every file of the sample game in memory. False with *error set when
// anything fails.
bool BuildSampleGame(const Options& options, GameFiles* files, std::string* error);

// Writes <folder>/Packs/<pack>.GPK for every pack (the folder is created;
// existing packs are replaced). False with *error set when anything fails.
bool WriteSampleGame(const std::string& folder, const Options& options, std::string* error);

}  // namespace samplegame
