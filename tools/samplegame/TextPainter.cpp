/*
 * Lays out and rasterises text with FreeType into a Canvas. Impl owns the library handle, one face
 * and the pixel size last set on it. Open must succeed first; until then Measure returns 0 and the
 * drawing calls draw nothing. Each byte of the string is looked up as its own character code, so
 * text is read as single bytes, not decoded UTF-8.
 */
#include "tools/samplegame/TextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdlib>

namespace samplegame {

namespace {
// MERIDALUNE_SAMPLE_FONT, when set, stands for every font of the sample.
std::string SampleFontOr(const char* fallback) {
    // An unset or empty variable falls back to the given path.
    if (const char* path = std::getenv("MERIDALUNE_SAMPLE_FONT"); path && *path) return path;
    return fallback;
}
}  // namespace

std::string DefaultFontPath() { return SampleFontOr("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

std::string DefaultEnglishFontPath() { return SampleFontOr("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"); }

struct TextPainter::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int size = 0;

    bool SetSize(int pixelSize) {
        // Skips FreeType when the size is already set on the face. Open resets size to 0 so a new
        // face is sized on its first use.
        if (pixelSize == size) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        size = pixelSize;
        return true;
    }
};

TextPainter::TextPainter() : m_impl(std::make_unique<Impl>()) {}

TextPainter::~TextPainter() {
    if (m_impl->face) FT_Done_Face(m_impl->face);
    if (m_impl->library) FT_Done_FreeType(m_impl->library);
}

bool TextPainter::Open(const std::string& fontPath, std::string* error) {
    // The library is started once and kept across calls, so a second Open only replaces the face.
    if (!m_impl->library && FT_Init_FreeType(&m_impl->library) != 0) {
        *error = "FreeType could not start";
        return false;
    }
    if (m_impl->face) FT_Done_Face(m_impl->face), m_impl->face = nullptr;
    m_impl->size = 0;
    if (FT_New_Face(m_impl->library, fontPath.c_str(), 0, &m_impl->face) != 0) {
        m_impl->face = nullptr;
        *error = "cannot read the font " + fontPath;
        return false;
    }
    return true;
}

bool TextPainter::IsOpen() const { return m_impl->face != nullptr; }

int TextPainter::Measure(const std::string& text, int pixelSize) const {
    if (!m_impl->face || !m_impl->SetSize(pixelSize)) return 0;
    int width = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(m_impl->face, c, FT_LOAD_DEFAULT) != 0) continue;
        // Advances are 26.6 fixed point, so an advance of 640 adds 640 >> 6 = 10 pixels. Glyphs
        // that fail to load add nothing.
        width += static_cast<int>(m_impl->face->glyph->advance.x >> 6);
    }
    return width;
}

void TextPainter::Draw(Canvas& canvas, int x, int y, const std::string& text, int pixelSize, uint32_t argb) const {
    if (!m_impl->face || !m_impl->SetSize(pixelSize)) return;
    FT_Face face = m_impl->face;
    // Adding the ascender moves from the top of the line at y down to the baseline.
    const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
    int pen = x;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned r = 0; r < bm.rows; ++r) {
                const uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
                for (unsigned k = 0; k < bm.width; ++k) {
                    if (src[k] == 0) continue;
                    // Coverage scales the colour's alpha: alpha 0x90 (144) stays 144 at full
                    // coverage 255 and becomes 72 at coverage 128.
                    const uint32_t a = ((argb >> 24) * src[k]) / 255;
                    canvas.Blend(pen + slot->bitmap_left + static_cast<int>(k),
                                 baseline - slot->bitmap_top + static_cast<int>(r), (a << 24) | (argb & 0xFFFFFFu));
                }
            }
        }
        // Glyphs without a gray bitmap still move the pen.
        pen += static_cast<int>(slot->advance.x >> 6);
    }
}

void TextPainter::DrawCentred(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int pixelSize,
                              uint32_t argb) const {
    if (!m_impl->face || !m_impl->SetSize(pixelSize)) return;
    // The descender is negative, so subtracting it gives the full line height.
    const int lineHeight = static_cast<int>((m_impl->face->size->metrics.ascender - m_impl->face->size->metrics.descender) >> 6);
    // Text 80 wide in w = 200 starts at x + 60, while text wider than w gets a negative offset and
    // starts left of x.
    Draw(canvas, x + (w - Measure(text, pixelSize)) / 2, y + (h - lineHeight) / 2, text, pixelSize, argb);
}

void TextPainter::DrawShadowed(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int pixelSize,
                               uint32_t argb) const {
    // The shadow goes first, 2 pixels right and down in black at alpha 0x90, so the text is
    // blended over it.
    DrawCentred(canvas, x + 2, y + 2, w, h, text, pixelSize, 0x90000000u);
    DrawCentred(canvas, x, y, w, h, text, pixelSize, argb);
}

}  // namespace samplegame
