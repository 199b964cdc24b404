// Takes arbitrary bytes as a font data file (or as the glyph codes of one
// character) and draws a few glyphs into a small exact-size buffer.
//
// For the glyph codes the file is made to fit: its table ends at the drawn
// character's entry (a file shorter than the table, which the reader takes as
// having no glyphs past its end), and the character is folded into
// U+0000..U+3FFF so the table stays under 64 KiB. The table is read the same
// way for every code unit, and a full 256 KiB table made afresh for each input
// cost far more than the drawing it leads to.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/font/FontDataFormat.h"

using namespace FILM;

namespace {
constexpr char16_t kLargestFoldedUnit = 0x3FFF;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    char16_t ch = static_cast<char16_t>(data[0] | data[1] << 8);
    const int8_t shift = static_cast<int8_t>(data[2]);
    std::vector<uint8_t> file;
    if (size > kFontTableBytes) {
        file.assign(data, data + size);  // a whole file, offsets as they come
    } else {
        // The rest as the glyph of ch, placed right after the table entry that points at it.
        ch &= kLargestFoldedUnit;
        const size_t tableBytes = (static_cast<size_t>(ch) + 1) * 4;
        file.reserve(tableBytes + size - 3);
        file.assign(tableBytes, 0);
        const uint32_t offset = static_cast<uint32_t>(tableBytes);
        for (int b = 0; b < 4; ++b) file[static_cast<size_t>(ch) * 4 + b] = static_cast<uint8_t>(offset >> (8 * b));
        file.insert(file.end(), data + 3, data + size);
    }
    FontData* font = FontData::Create();
    font->LoadBytes(std::move(file));
    font->SetSize(kFontCellSize, kFontCellSize);
    std::vector<uint32_t> px(40 * 30);
    const GlyphTarget target{px.data(), 40 * 4, 40, 30};
    font->DrawGlyph(target, shift, shift / 2, ch);
    font->DrawGlyph(target, -shift, 10, ch);
    font->DrawGlyph(target, 0, 0, static_cast<char16_t>(ch + 1));
    font->Release();
    return 0;
}
