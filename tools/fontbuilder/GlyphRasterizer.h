#pragma once
// Renders characters of a TrueType/OpenType font into glyph cells: anti-aliased
// coverage as alpha, one grey level for the whole glyph, the baseline placed so
// that the font's ascent and descent fill the cell.
//
// Text is drawn by stepping a pen from cell to cell, so every glyph starts at
// the same place in its cell, its left edge, where the pen stands. A character
// given a step (the distance the pen moves after it) is laid into that step
// instead: narrowed when it is wider, and otherwise centred in it (letters and
// digits), kept to its left (punctuation, which belongs to the letter before
// it) or to its right (opening brackets and quotes). Letters and digits may
// instead be fitted by their ink: narrowed or widened until the ink fills a
// given share of the step, and centred in it, so that every pair of letters
// stands equally far apart, and text stepped more widely than the font's own
// advances still holds together.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FILM {

struct GlyphCell {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> alpha;
};

class GlyphRasterizer {
public:
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Opens the font file; false (with a reason in *error) when it cannot be read.
    bool Open(const std::string& fontPath, int cellSize, int pixelSize, std::string* error);
    // Whether ch can be rendered: the font has it, it is a blank, or it is the
    // full-width form of a character the font has.
    bool HasGlyph(char32_t ch) const;
    // The font's own advance of ch at the present size, in pixels (0 when absent).
    double Advance(char32_t ch) const;
    // The width of ch's ink at the present size and weight, in pixels (0 when
    // absent or blank).
    double InkWidth(char32_t ch) const;
    // Thickens every stroke so that the ink grows by this many pixels across
    // (0: the font's own weight).
    void SetWeight(double pixels);
    // Renders ch with the given grey level into the step (0: at the pen);
    // false when it cannot be rendered. With inkFill above 0 a letter or digit
    // is fitted by its ink to that share of the step. A full-width form given
    // a step is laid into it as its ASCII character would be.
    bool Render(char32_t ch, uint8_t grey, int step, GlyphCell* cell, double inkFill = 0.0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace FILM
