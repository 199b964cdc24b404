#include "tools/fontbuilder/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace FILM {

namespace {

// Characters that show nothing: they need no glyph in the font.
bool IsBlank(char32_t ch) { return ch == 0x20 || ch == 0xA0 || ch == 0x3000 || (ch >= 0x2000 && ch <= 0x200B); }

// The full-width forms U+FF01..U+FF5E are the ASCII characters in a wide box.
bool IsFullWidthForm(char32_t ch) { return ch >= 0xFF01 && ch <= 0xFF5E; }
char32_t HalfWidth(char32_t ch) { return ch - 0xFEE0; }

enum class Side { Centre, Left, Right };

// How far a letter fitted by its ink may be narrowed or widened.
constexpr double kLeastWidth = 0.4, kMostWidth = 2.0;

Side SideInStep(char32_t ch) {
    if ((ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z')) return Side::Centre;
    if (ch == U'(' || ch == U'[' || ch == U'{' || ch == U'"' || ch == U'`') return Side::Right;
    return Side::Left;
}

}  // namespace

struct GlyphRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int cell = 0;
    int pixelSize = 0;
    int baseline = 0;
    FT_Pos weight = 0;  // in 1/64 pixel

    // Loads the outline of ch, narrowed across and thickened by the weight.
    bool Load(char32_t ch, double narrow) const {
        FT_Matrix m{static_cast<FT_Fixed>(std::lround(narrow * 65536.0)), 0, 0, 0x10000};
        FT_Set_Transform(face, &m, nullptr);
        const bool ok = FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP) == 0;
        FT_Set_Transform(face, nullptr, nullptr);
        if (!ok) return false;
        if (weight > 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Thickens across only, so that the letters keep their height.
            FT_Outline_EmboldenXY(&face->glyph->outline, weight, 0);
            face->glyph->advance.x += weight;
        }
        return true;
    }
    double InkWidth() const {
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return 0.0;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        return (box.xMax - box.xMin) / 64.0;
    }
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
    d.pixelSize = pixelSize;
    // Centre the line (ascent + descent) in the cell.
    const int ascent = static_cast<int>(d.face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-(d.face->size->metrics.descender >> 6));
    d.baseline = (cellSize - (ascent + descent)) / 2 + ascent;
    return true;
}

bool GlyphRasterizer::HasGlyph(char32_t ch) const {
    if (!m_impl->face) return false;
    if (IsBlank(ch) || FT_Get_Char_Index(m_impl->face, ch) != 0) return true;
    return IsFullWidthForm(ch) && FT_Get_Char_Index(m_impl->face, HalfWidth(ch)) != 0;
}

double GlyphRasterizer::Advance(char32_t ch) const {
    const Impl& d = *m_impl;
    if (!d.face || FT_Get_Char_Index(d.face, ch) == 0 || !d.Load(ch, 1.0)) return 0.0;
    return d.face->glyph->advance.x / 64.0;
}

double GlyphRasterizer::InkWidth(char32_t ch) const {
    const Impl& d = *m_impl;
    if (!d.face || FT_Get_Char_Index(d.face, ch) == 0 || !d.Load(ch, 1.0)) return 0.0;
    return d.InkWidth();
}

void GlyphRasterizer::SetWeight(double pixels) {
    m_impl->weight = static_cast<FT_Pos>(std::lround(std::max(0.0, pixels) * 64.0));
}

bool GlyphRasterizer::Render(char32_t ch, uint8_t grey, int step, GlyphCell* cell, double inkFill) const {
    const Impl& d = *m_impl;
    if (!HasGlyph(ch)) return false;
    cell->width = cell->height = d.cell;
    cell->grey.assign(static_cast<size_t>(d.cell) * d.cell, 0);
    cell->alpha.assign(static_cast<size_t>(d.cell) * d.cell, 0);
    // Not in the font: a blank, or a full-width form (its ASCII glyph centred
    // in a box one em wide, or laid into the step as that glyph is).
    const bool wide = FT_Get_Char_Index(d.face, ch) == 0;
    if (wide && IsBlank(ch)) return true;
    const char32_t drawn = wide ? HalfWidth(ch) : ch;
    const double advance = Advance(drawn);
    double narrow = 1.0;
    double offset = 0.0;
    // Fitted by its ink: the bitmap is centred in the step once rendered.
    const bool byInk = step > 0 && inkFill > 0 && SideInStep(drawn) == Side::Centre;
    if (wide && step == 0) {
        offset = (d.pixelSize - advance) / 2;
    } else if (byInk) {
        // Narrowed or widened to fill the share: every letter then stands as
        // far from the next as any other.
        const double ink = InkWidth(drawn), room = step * inkFill;
        if (ink > 0) narrow = std::clamp(room / ink, kLeastWidth, kMostWidth);
    } else if (step > 0) {
        if (advance > step) narrow = step / advance;
        const double slack = std::max(0.0, step - advance * narrow);
        const Side side = SideInStep(drawn);
        offset = side == Side::Centre ? slack / 2 : side == Side::Right ? slack : 0.0;
    }
    if (!d.Load(drawn, narrow)) return false;
    const FT_GlyphSlot slot = d.face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;  // nothing drawable
    const int left = byInk ? static_cast<int>(std::lround((step - static_cast<double>(bm.width)) / 2))
                           : static_cast<int>(std::lround(offset)) + slot->bitmap_left;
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
