#pragma once
// The engine's glyph font: a font data file held in memory, decoded one glyph
// at a time into a grey cell and an alpha cell, and blended into 32-bit ARGB
// pixels keeping, per pixel, the larger word (more coverage wins; equal
// coverage keeps the lighter grey).
//
// One glyph is decoded into the object's single pair of cells, so DrawGlyph
// must not run on two threads at once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/IFile.h"
#include "common/InterfaceBase.h"

namespace FILM {

// A 32-bit pixel buffer: rows pitch bytes apart, width x height pixels.
struct GlyphTarget {
    void* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

class FontData : public InterfaceBase<IFace> {
public:
    FontData() = default;
    static FontData* Create();

    // Opens path through the game file system (loose file or pack entry) and
    // reads it whole; false when data is loaded already or it cannot be opened.
    bool Load(const char16_t* path);
    // Reads the whole file; false when data is loaded already or file is null
    // (or cannot be read whole). The file is not released.
    bool LoadFile(IFile* file);
    // Takes the bytes of a font data file; false when data is loaded already.
    bool LoadBytes(std::vector<uint8_t> bytes);
    bool IsLoaded() const { return m_loaded; }

    // Makes the cells once; later calls keep the first size. Returns 0.
    int SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The table entry of ch (0 when absent or outside the file).
    uint32_t GlyphOffset(char16_t ch) const;
    // Decodes the glyph of ch into the cells; false when ch has no glyph, no
    // data is loaded or the cells are not made.
    bool DecodeGlyph(char16_t ch);
    const uint8_t* GreyCell() const { return m_grey.data(); }
    const uint8_t* AlphaCell() const { return m_alpha.data(); }

    // Draws the glyph of ch with its top left at pixel (x, y) of target; pixels
    // outside the target are left out. A code unit without a glyph draws nothing.
    void DrawGlyph(const GlyphTarget& target, int x, int y, char16_t ch);

protected:
    ~FontData() override = default;

private:
    void BlitMax(const GlyphTarget& target, int x, int y) const;

    std::vector<uint8_t> m_file;
    bool m_loaded = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_grey;
    std::vector<uint8_t> m_alpha;
};

}  // namespace FILM
