#pragma once
// Builds a font data file from a font and a set of characters.

#include <cstdint>
#include <string>
#include <vector>

namespace FILM {

struct FontBuildOptions {
    std::string fontPath;
    int cellSize = 48;
    int pixelSize = 40;  // chosen by the builder when fitting English steps
    uint8_t grey = 254;
    // Code units to include; characters the font lacks are left out, and
    // control characters (never drawn) get no glyph.
    std::vector<char16_t> characters;
    // Lays printable ASCII into the steps the program gives each character of
    // English text, at the size where a common lowercase letter fills its step,
    // so that English text comes out evenly spaced. Other characters, and every
    // character without this, start at their cell's left edge.
    bool englishSteps = false;
    // With englishSteps: above 0, letters and digits are fitted by their ink,
    // which fills this share of each step, centred in it, and the size
    // is chosen so that a common lowercase letter's ink fills that share. Text
    // stepped more widely than the font's advances then keeps its words
    // together; 0 fits them by their advances.
    double inkFill = 0.0;
    // With inkFill: the letters are drawn this much taller than that size,
    // their widths fitted to their steps all the same (1: not condensed).
    double condense = 1.0;
    // Thickens the strokes: the ink of every glyph grows by this many pixels
    // across (0: the font's own weight).
    double weight = 0.0;
    // Fails when a character cannot be rendered, instead of leaving it out.
    bool requireAll = false;
};

struct FontBuildResult {
    std::vector<uint8_t> file;
    size_t glyphs = 0;
    std::vector<char16_t> missingCharacters;  // asked for, but not in the font
    int pixelSize = 0;  // the size the glyphs were rendered at
};

// False (with a reason in *error) when the font cannot be opened.
bool BuildFontData(const FontBuildOptions& options, FontBuildResult* result, std::string* error);

// Parses a list of ranges such as "0x20-0x7E,0x3041-0x3096,65" into code units.
bool ParseCharacterRanges(const std::string& text, std::vector<char16_t>* out);
// How a text file (a script, as a rule) is read, as the program reads scripts.
enum class TextEncoding {
    Auto,     // Unicode when the file has a byte-order mark or is UTF-8, else CP932
    Unicode,  // the mark chooses UTF-32 or UTF-16, LE or BE; without one UTF-8
              // (the engine setting "[UnicodeFile]" on)
    Cp932,    // 8-bit text in the system code page ("[UnicodeFile]" off)
};
// The text of a file, decoded with the program's own decoders. *used (when
// given) is the encoding read, Unicode or Cp932.
std::u16string DecodeTextFile(const std::vector<uint8_t>& bytes, TextEncoding encoding,
                              TextEncoding* used = nullptr);

// The distinct code units of a text (halves of pairs are left out, as the font
// has one glyph per code unit).
std::vector<char16_t> CharactersOfText(std::u16string_view text);
std::vector<char16_t> CharactersOfText(const std::string& utf8);

}  // namespace FILM
