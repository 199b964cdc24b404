/*
 * Draws engine glyphs into a 32-bit buffer. A cell that fits is drawn in place. A cell that is
 * partly outside is drawn into a reused scratch cell and merged pixel by pixel, keeping the larger
 * word.
 */
#include "GameEngine/film/msgwindow/GlyphPen.h"

#include <algorithm>
#include <cstring>

#include "common/GraphicResources.h"
#include "common/IEngine.h"

namespace FILMOBJ {

void GlyphPen::Draw(IFBuffer* target, int x, int y, char16_t ch) {
    if (!target) return;
    auto* bits = static_cast<uint8_t*>(target->GetBits());
    const int width = target->GetWidth();
    const int height = target->GetHeight();
    const int pitch = target->GetPitch();
    // The pitch must hold width pixels of 4 bytes each; otherwise nothing is drawn.
    if (!bits || width <= 0 || height <= 0 || pitch < width * 4) return;
    // Entirely outside: nothing to draw.
    if (x >= width || y >= height || x <= -kCell || y <= -kCell) return;
    if (x >= 0 && y >= 0 && x + kCell <= width && y + kCell <= height) {
        m_engine.DrawGlyph(bits, x, y, pitch, ch);
        return;
    }
    m_scratch.assign(size_t(kCell) * kCell, 0u);
    // The scratch pitch is one cell row, kCell * 4 bytes.
    m_engine.DrawGlyph(m_scratch.data(), 0, 0, kCell * 4, ch);
    const int r0 = std::max(0, -y), r1 = std::min(kCell, height - y);
    // For example, x = -10 with width 100 gives k0 = 10 and k1 = 48, so cell columns 10-47 land on
    // buffer columns 0-37.
    const int k0 = std::max(0, -x), k1 = std::min(kCell, width - x);
    for (int r = r0; r < r1; ++r) {
        uint8_t* row = bits + int64_t(y + r) * pitch;
        for (int k = k0; k < k1; ++k) {
            const uint32_t word = m_scratch[size_t(r) * kCell + size_t(k)];
            uint8_t* px = row + int64_t(x + k) * 4;
            uint32_t old;
            std::memcpy(&old, px, 4);
            // The whole 32-bit word is compared as an unsigned number, and the larger value is
            // kept.
            if (old < word) std::memcpy(px, &word, 4);
        }
    }
}

}  // namespace FILMOBJ
