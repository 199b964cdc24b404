#pragma once
// The glyph font the message window and the menus write with, built from a
// TrueType font: printable ASCII and the few further characters the sample's
// texts use, in 48 x 48 cells; the English one fitted to the English letter
// steps of the message window and the menus.

#include <string>

namespace samplegame {

class GameFiles;

// Adds "System/Font.dat" from fontPath and, for the English mode,
// "System/Font_eng.dat" from englishFontPath.
bool AddFontFiles(GameFiles& files, const std::string& fontPath, const std::string& englishFontPath,
                  std::string* error);

}  // namespace samplegame
