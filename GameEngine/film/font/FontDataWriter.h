#pragma once
// Builds font data files: encodes glyph cells into run-length codes and lays
// out the offset table. Used by the font builder tool and by tests.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace FILM {

// The codes of one cell (grey and alpha per pixel, row by row), ending with the
// end code. Grey is kept to even levels and alpha to 16 steps; pixels whose
// alpha ends up 0 show nothing and are skipped.
std::vector<uint8_t> EncodeGlyph(const uint8_t* grey, const uint8_t* alpha, int width, int height);

class FontDataWriter {
public:
    // Sets the glyph of ch (codes as EncodeGlyph makes them); a later call replaces it.
    void SetGlyphCodes(char16_t ch, std::vector<uint8_t> codes);
    void SetGlyph(char16_t ch, const uint8_t* grey, const uint8_t* alpha, int width, int height);
    size_t GlyphCount() const { return m_glyphs.size(); }
    // The whole file: the table, then every glyph's codes in code-unit order.
    std::vector<uint8_t> Build() const;

private:
    std::map<char16_t, std::vector<uint8_t>> m_glyphs;
};

}  // namespace FILM
