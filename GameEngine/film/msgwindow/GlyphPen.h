#pragma once
// Draws font glyphs through the engine into a 32-bit frame buffer. The engine
// draws a whole glyph cell at the point it is given, so a cell that would
// reach past the buffer goes through a scratch cell and only its visible part
// is copied, with the font's own rule (the larger pixel word wins).

#include <cstdint>
#include <vector>

struct IEngine;
struct IFBuffer;

namespace FILMOBJ {

class GlyphPen {
public:
    // Glyph cells of the engine's font.
    static constexpr int kCell = 48;

    explicit GlyphPen(IEngine& engine) : m_engine(engine) {}

    // Draws the glyph of ch with its cell's top left at (x, y) of target.
    void Draw(IFBuffer* target, int x, int y, char16_t ch);

private:
    IEngine& m_engine;
    std::vector<uint32_t> m_scratch;
};

}  // namespace FILMOBJ
