#pragma once
// The font data file: a table of 65,536 little-endian 32-bit offsets (one per
// UTF-16 code unit; 0 means no glyph), then each glyph's run-length codes,
// which fill a cell row by row from the top left, starting all transparent:
//   0            end of the glyph
//   1 to 127     skip that many pixels
//   128 to 255   then a byte d: (d >> 4) + 1 pixels of grey 2 * (code - 128)
//                and alpha (d & 15) * 17

#include <cstddef>
#include <cstdint>

namespace FILM {

constexpr uint32_t kFontGlyphCount = 65536;
constexpr size_t kFontTableBytes = kFontGlyphCount * 4;
constexpr int kFontCellSize = 48;

constexpr uint8_t kGlyphEnd = 0;
constexpr uint8_t kGlyphMaxSkip = 127;
constexpr uint8_t kGlyphRunBase = 128;
constexpr int kGlyphMaxRun = 16;

}  // namespace FILM
