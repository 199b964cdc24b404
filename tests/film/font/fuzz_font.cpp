// Takes arbitrary bytes as a font data file (or as the glyph codes of one
// character) and draws a few glyphs into a small exact-size buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/film/font/FontData.h"
#include "GameEngine/film/font/FontDataFormat.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const char16_t ch = static_cast<char16_t>(data[0] | data[1] << 8);
    const int8_t shift = static_cast<int8_t>(data[2]);
    std::vector<uint8_t> file;
    if (size > kFontTableBytes) {
        file.assign(data, data + size);  // a whole file, offsets as they come
    } else {
        // The rest as the glyph of ch, placed after a table that points at it.
        file.assign(kFontTableBytes, 0);
        const uint32_t offset = kFontTableBytes;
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
