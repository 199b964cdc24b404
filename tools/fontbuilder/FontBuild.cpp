#include "tools/fontbuilder/FontBuild.h"

#include <cstdlib>
#include <set>

#include "GameEngine/film/font/FontDataWriter.h"
#include "platform/core/Text.h"
#include "tools/fontbuilder/GlyphRasterizer.h"

namespace FILM {

bool BuildFontData(const FontBuildOptions& options, FontBuildResult* result, std::string* error) {
    GlyphRasterizer raster;
    if (!raster.Open(options.fontPath, options.cellSize, options.pixelSize, error)) return false;
    FontDataWriter writer;
    GlyphCell cell;
    result->missing = 0;
    for (char16_t ch : std::set<char16_t>(options.characters.begin(), options.characters.end())) {
        if (ch >= 0xD800 && ch <= 0xDFFF) continue;  // halves of pairs have no glyph of their own
        if (!raster.Render(ch, options.grey, &cell)) {
            ++result->missing;
            continue;
        }
        writer.SetGlyph(ch, cell.grey.data(), cell.alpha.data(), cell.width, cell.height);
    }
    result->glyphs = writer.GlyphCount();
    result->file = writer.Build();
    return true;
}

bool ParseCharacterRanges(const std::string& text, std::vector<char16_t>* out) {
    size_t i = 0;
    auto number = [&](unsigned long* v) {
        const char* start = text.c_str() + i;
        char* end = nullptr;
        *v = std::strtoul(start, &end, 0);
        if (end == start || *v > 0xFFFF) return false;
        i += static_cast<size_t>(end - start);
        return true;
    };
    while (i < text.size()) {
        unsigned long a, b;
        if (!number(&a)) return false;
        b = a;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(&b) || b < a) return false;
        }
        for (unsigned long c = a; c <= b; ++c) out->push_back(static_cast<char16_t>(c));
        if (i < text.size()) {
            if (text[i] != ',') return false;
            ++i;
        }
    }
    return true;
}

std::vector<char16_t> CharactersOfText(const std::string& utf8) {
    std::set<char16_t> seen;
    for (char16_t c : Utf8ToWide(utf8)) {
        if (c < 0xD800 || c > 0xDFFF) seen.insert(c);
    }
    return std::vector<char16_t>(seen.begin(), seen.end());
}

}  // namespace FILM
