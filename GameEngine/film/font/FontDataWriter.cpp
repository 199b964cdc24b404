/*
 * Encodes glyph cells into the font file's run-length codes and assembles the file. EncodeGlyph
 * turns one cell of grey and alpha bytes into codes. SetGlyph stores those codes per code unit in
 * an ordered map, and Build lays out the 65,536-entry offset table, appends each stored glyph's
 * codes in ascending code-unit order, and writes each glyph's start offset into its table entry.
 * Code units that were never set keep offset 0.
 */
#include "GameEngine/film/font/FontDataWriter.h"

#include "GameEngine/film/font/FontDataFormat.h"

namespace FILM {

std::vector<uint8_t> EncodeGlyph(const uint8_t* grey, const uint8_t* alpha, int width, int height) {
    std::vector<uint8_t> out;
    // A width or height of zero or less gives an empty cell, so the glyph is just the end code.
    const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
    size_t i = 0;
    while (i < count) {
        // Halving drops grey's low bit, because the decoder doubles it back. Grey 201 gives g 100,
        // which decodes as 200.
        const uint8_t g = grey[i] >> 1;               // code - 128
        // Rounds to the nearest of 16 steps. Alpha 0 to 8 gives 0, alpha 25 gives 33 / 17 = 1
        // (decoded 17), and 255 gives 263 / 17 = 15 (decoded 255).
        const uint8_t a = (alpha[i] + 8) / 17;        // 0 to 15
        if (a == 0) {
            // A skip is capped at 127 pixels, the largest skip code, so a longer transparent
            // stretch takes several skip codes.
            size_t n = 1;
            while (i + n < count && n < kGlyphMaxSkip && (alpha[i + n] + 8) / 17 == 0) ++n;
            // A skip that reaches the end of the cell needs no code at all.
            if (i + n < count) out.push_back(static_cast<uint8_t>(n));
            i += n;
            continue;
        }
        size_t n = 1;
        // A run is capped at 16 pixels because only four bits hold its length minus one.
        while (i + n < count && n < static_cast<size_t>(kGlyphMaxRun) && (grey[i + n] >> 1) == g &&
               (alpha[i + n] + 8) / 17 == a)
            ++n;
        out.push_back(static_cast<uint8_t>(kGlyphRunBase + g));
        // The length minus one goes in the high nibble and the alpha step in the low one; 16
        // pixels at alpha 15 gives 0xFF.
        out.push_back(static_cast<uint8_t>((n - 1) << 4 | a));
        i += n;
    }
    out.push_back(kGlyphEnd);
    return out;
}

void FontDataWriter::SetGlyphCodes(char16_t ch, std::vector<uint8_t> codes) { m_glyphs[ch] = std::move(codes); }

void FontDataWriter::SetGlyph(char16_t ch, const uint8_t* grey, const uint8_t* alpha, int width, int height) {
    SetGlyphCodes(ch, EncodeGlyph(grey, alpha, width, height));
}

std::vector<uint8_t> FontDataWriter::Build() const {
    std::vector<uint8_t> file(kFontTableBytes, 0);
    for (const auto& [ch, codes] : m_glyphs) {
        const uint32_t offset = static_cast<uint32_t>(file.size());
        // The offset is written little-endian and is the file size before this glyph's codes go
        // in. The first glyph lands at 262,144 (the table's size), so no glyph ever gets offset 0.
        for (int b = 0; b < 4; ++b) file[static_cast<size_t>(ch) * 4 + b] = static_cast<uint8_t>(offset >> (8 * b));
        file.insert(file.end(), codes.begin(), codes.end());
    }
    return file;
}

}  // namespace FILM
