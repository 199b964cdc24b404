#include "tools/fontbuilder/FontBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "GameEngine/film/font/FontDataWriter.h"
#include "GameEngine/film/script/ScriptText.h"
#include "GameEngine/film/msgwindow/LetterKerning.h"
#include "GameEngine/frame/system/ByteReader.h"
#include "GameEngine/frame/system/Exception.h"
#include "platform/core/EscapedText.h"
#include "platform/core/Text.h"
#include "tools/fontbuilder/GlyphRasterizer.h"

namespace FILM {

namespace {

bool IsPrintableAscii(char16_t ch) { return ch >= 0x20 && ch < 0x7F; }
bool IsFullWidthForm(char16_t ch) { return ch >= 0xFF01 && ch <= 0xFF5E; }

// The size at which the lowercase letters that get the common step fill it
// on average (by their advances, or by their ink with inkFill), measured at
// the cell size.
int SizeForEnglishSteps(const FontBuildOptions& options, std::string* error) {
    GlyphRasterizer probe;
    if (!probe.Open(options.fontPath, options.cellSize, options.cellSize, error)) return 0;
    const bool byInk = options.inkFill > 0;
    double sum = 0;
    int count = 0;
    for (char16_t ch = u'a'; ch <= u'z'; ++ch) {
        if (FILMOBJ::EnglishLetterStep(ch) != FILMOBJ::kEnglishLetterAdvance) continue;
        const double width = byInk ? probe.InkWidth(ch) : probe.Advance(ch);
        if (width <= 0) continue;
        sum += width;
        ++count;
    }
    if (count == 0) {
        *error = "the font has no lowercase letters to measure";
        return 0;
    }
    // The ink to reach before narrowing, the weight added to it taken off.
    double width = FILMOBJ::kEnglishLetterAdvance;
    if (byInk) width = width * std::min(options.inkFill, 1.0) * std::max(options.condense, 1.0) - options.weight;
    const double size = options.cellSize * width * count / sum;
    return std::clamp(static_cast<int>(std::lround(size)), 1, options.cellSize * 2);
}

std::string CodeList(const std::vector<char16_t>& chars) {
    std::string text;
    char one[16];
    for (size_t i = 0; i < chars.size() && i < 20; ++i) {
        std::snprintf(one, sizeof one, "%sU+%04X", i ? ", " : "", static_cast<unsigned>(chars[i]));
        text += one;
    }
    if (chars.size() > 20) text += ", ...";
    return text;
}

}  // namespace

bool BuildFontData(const FontBuildOptions& options, FontBuildResult* result, std::string* error) {
    if (options.englishSteps) {
        result->pixelSize = SizeForEnglishSteps(options, error);
        if (result->pixelSize <= 0) return false;
    } else {
        result->pixelSize = options.pixelSize;  // Open says what is wrong with a bad size
    }
    GlyphRasterizer raster;
    if (!raster.Open(options.fontPath, options.cellSize, result->pixelSize, error)) return false;
    raster.SetWeight(options.weight);
    const double inkFill = options.englishSteps ? options.inkFill : 0.0;
    FontDataWriter writer;
    GlyphCell cell;
    result->missingCharacters.clear();
    for (char16_t ch : std::set<char16_t>(options.characters.begin(), options.characters.end())) {
        if (ch >= 0xD800 && ch <= 0xDFFF) continue;  // halves of pairs have no glyph of their own
        // Line breaks, tabs and the other control characters are never drawn,
        // so they get no glyph and are never missing.
        if (IsControlCharacter(ch)) continue;
        // English text writes a full-width form among its ASCII characters
        // (the percent sign of a completion): it takes its ASCII character's step.
        const char16_t ascii = IsFullWidthForm(ch) ? char16_t(ch - 0xFEE0) : ch;
        const int step = options.englishSteps && IsPrintableAscii(ascii) ? FILMOBJ::EnglishLetterStep(ascii) : 0;
        if (!raster.Render(ch, options.grey, step, &cell, inkFill)) {
            result->missingCharacters.push_back(ch);
            continue;
        }
        writer.SetGlyph(ch, cell.grey.data(), cell.alpha.data(), cell.width, cell.height);
    }
    if (options.requireAll && !result->missingCharacters.empty()) {
        *error = "the font " + options.fontPath + " has no glyph for " + CodeList(result->missingCharacters);
        return false;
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

namespace {

bool HasByteOrderMark(const std::vector<uint8_t>& b) {
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
    };
    return starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}) || starts({0xEF, 0xBB, 0xBF}) ||
           starts({0x00, 0x00, 0xFE, 0xFF});
}

// True when every byte belongs to a whole UTF-8 sequence of a character.
bool IsUtf8(const std::vector<uint8_t>& b) {
    if (b.size() > UINT32_MAX) return false;
    const uint8_t* p = b.data();
    uint32_t left = static_cast<uint32_t>(b.size());
    try {
        while (left > 0) {
            const uint32_t c = DecodeUtf8Char(p, left);
            if (c == kInvalidUtf8Char || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        }
    } catch (const UTFDataEmptyException&) {
        return false;  // a sequence cut off by the end
    }
    return true;
}

}  // namespace

std::u16string DecodeTextFile(const std::vector<uint8_t>& bytes, TextEncoding encoding, TextEncoding* used) {
    if (encoding == TextEncoding::Auto)
        encoding = HasByteOrderMark(bytes) || IsUtf8(bytes) ? TextEncoding::Unicode : TextEncoding::Cp932;
    if (used) *used = encoding;
    if (encoding == TextEncoding::Cp932)
        return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return DecodeScriptText(bytes.data(), bytes.size());
}

std::vector<char16_t> CharactersOfText(std::u16string_view text) {
    std::set<char16_t> seen;
    for (char16_t c : text) {
        if (c < 0xD800 || c > 0xDFFF) seen.insert(c);
    }
    return std::vector<char16_t>(seen.begin(), seen.end());
}

std::vector<char16_t> CharactersOfText(const std::string& utf8) { return CharactersOfText(Utf8ToWide(utf8)); }

}  // namespace FILM
