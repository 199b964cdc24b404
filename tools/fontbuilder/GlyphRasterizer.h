#pragma once
// Renders characters of a TrueType/OpenType font into glyph cells: anti-aliased
// coverage as alpha, one grey level for the whole glyph, the baseline placed so
// that the font's ascent and descent fill the cell.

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
    bool HasGlyph(char32_t ch) const;
    // Renders ch with the given grey level; false when the font lacks it.
    bool Render(char32_t ch, uint8_t grey, GlyphCell* cell) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace FILM
