#include "tools/fontbuilder/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace FILM {

struct GlyphRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int cell = 0;
    int baseline = 0;
};

GlyphRasterizer::GlyphRasterizer() : m_impl(std::make_unique<Impl>()) {}

GlyphRasterizer::~GlyphRasterizer() {
    if (m_impl->face) FT_Done_Face(m_impl->face);
    if (m_impl->library) FT_Done_FreeType(m_impl->library);
}

bool GlyphRasterizer::Open(const std::string& fontPath, int cellSize, int pixelSize, std::string* error) {
    Impl& d = *m_impl;
    if (cellSize <= 0 || pixelSize <= 0 || pixelSize > cellSize * 2) {
        *error = "bad cell or pixel size";
        return false;
    }
    if (!d.library && FT_Init_FreeType(&d.library) != 0) {
        *error = "FreeType could not start";
        return false;
    }
    if (d.face) FT_Done_Face(d.face), d.face = nullptr;
    if (FT_New_Face(d.library, fontPath.c_str(), 0, &d.face) != 0) {
        *error = "cannot read the font " + fontPath;
        return false;
    }
    if (FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        *error = "the font has no size " + std::to_string(pixelSize);
        return false;
    }
    d.cell = cellSize;
    // Centre the line (ascent + descent) in the cell.
    const int ascent = static_cast<int>(d.face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-(d.face->size->metrics.descender >> 6));
    d.baseline = (cellSize - (ascent + descent)) / 2 + ascent;
    return true;
}

bool GlyphRasterizer::HasGlyph(char32_t ch) const {
    return m_impl->face && FT_Get_Char_Index(m_impl->face, ch) != 0;
}

bool GlyphRasterizer::Render(char32_t ch, uint8_t grey, GlyphCell* cell) const {
    const Impl& d = *m_impl;
    if (!HasGlyph(ch)) return false;
    if (FT_Load_Char(d.face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = d.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    cell->width = cell->height = d.cell;
    cell->grey.assign(static_cast<size_t>(d.cell) * d.cell, 0);
    cell->alpha.assign(static_cast<size_t>(d.cell) * d.cell, 0);
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // nothing drawable (a space)
    // Centre the advance in the cell horizontally.
    const int advance = static_cast<int>(slot->advance.x >> 6);
    const int left = (d.cell - advance) / 2 + slot->bitmap_left;
    const int top = d.baseline - slot->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = top + static_cast<int>(r);
        if (y < 0 || y >= d.cell) continue;
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned k = 0; k < bm.width; ++k) {
            const int x = left + static_cast<int>(k);
            if (x < 0 || x >= d.cell || src[k] == 0) continue;
            const size_t i = static_cast<size_t>(y) * d.cell + x;
            cell->alpha[i] = src[k];
            cell->grey[i] = grey;
        }
    }
    return true;
}

}  // namespace FILM
