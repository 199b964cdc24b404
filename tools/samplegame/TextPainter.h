#pragma once
// Writes labels and captions into pictures with a TrueType font (FreeType),
// anti-aliased, on a baseline with the font's own advances.

#include <cstdint>
#include <memory>
#include <string>

#include "tools/samplegame/Canvas.h"

namespace samplegame {

// The font the sample is drawn and written with (from fonts-dejavu-core).
std::string DefaultFontPath();
// The font of the English text the program writes, which steps its letters
// evenly: a font made for even steps (from fonts-dejavu-core), or the one
// MERIDALUNE_SAMPLE_FONT names.
std::string DefaultEnglishFontPath();

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // False (with a reason) when the font cannot be read.
    bool Open(const std::string& fontPath, std::string* error);
    bool IsOpen() const;

    // Width in pixels of ASCII text at a pixel size.
    int Measure(const std::string& text, int pixelSize) const;
    // Draws text with its top-left corner at (x, y).
    void Draw(Canvas& canvas, int x, int y, const std::string& text, int pixelSize, uint32_t argb) const;
    // Draws text centred in a rectangle.
    void DrawCentred(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int pixelSize,
                     uint32_t argb) const;
    // Centred with a soft dark shadow, for text over pictures.
    void DrawShadowed(Canvas& canvas, int x, int y, int w, int h, const std::string& text, int pixelSize,
                      uint32_t argb) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace samplegame
