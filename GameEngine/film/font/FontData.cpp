#include "GameEngine/film/font/FontData.h"

#include <algorithm>
#include <cstring>

#include "GameEngine/film/font/FontDataFormat.h"
#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/system/ProblemReport.h"

namespace FILM {

namespace {
// Cells larger than this are refused (the engine uses 48 x 48).
constexpr int kMaxCellSide = 1024;
}  // namespace

FontData* FontData::Create() {
    auto* f = new FontData();
    f->AddRef();
    return f;
}

bool FontData::LoadBytes(std::vector<uint8_t> bytes) {
    if (m_loaded) return false;
    m_file = std::move(bytes);
    m_loaded = true;
    return true;
}

bool FontData::LoadFile(IFile* file) {
    if (m_loaded || !file) return false;
    const uint64_t size = file->GetSize();
    // A font of every code unit at 48 x 48 stays far below this.
    if (size > (1ull << 30)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size && file->Read(bytes.data(), static_cast<uint32_t>(size)) != size) return false;
    return LoadBytes(std::move(bytes));
}

bool FontData::Load(const char16_t* path) {
    if (m_loaded || !path) return false;
    IFile* file = OpenGameFile(path);
    const bool ok = file && LoadFile(file);
    if (file) file->Release();
    // Without its font the game shows no text at all, and with a short one
    // letters go missing: either way the file is named.
    if (!ok)
        ReportFileProblemf(path, u"The font file %s cannot be read: it is missing or damaged; no text is drawn.",
                           u"フォントファイル「%s」を読めません（ないか、壊れています）。文字は描かれません。", path);
    else if (m_file.size() < kFontTableBytes)
        ReportFileProblemf(path, u"The font file %s is damaged: it is shorter than its glyph table; letters are missing.",
                           u"フォントファイル「%s」が壊れています（グリフ表より短いため、欠ける文字があります）。", path);
    return ok;
}

int FontData::SetSize(int width, int height) {
    if (!m_grey.empty()) return 0;
    if (width <= 0 || height <= 0 || width > kMaxCellSide || height > kMaxCellSide) return 0;
    m_width = width;
    m_height = height;
    m_grey.assign(static_cast<size_t>(width) * height, 0);
    m_alpha.assign(static_cast<size_t>(width) * height, 0);
    return 0;
}

uint32_t FontData::GlyphOffset(char16_t ch) const {
    const size_t at = static_cast<size_t>(ch) * 4;
    if (at + 4 > m_file.size()) return 0;  // a file shorter than the table
    return uint32_t(m_file[at]) | uint32_t(m_file[at + 1]) << 8 | uint32_t(m_file[at + 2]) << 16 |
           uint32_t(m_file[at + 3]) << 24;
}

bool FontData::DecodeGlyph(char16_t ch) {
    if (m_grey.empty()) return false;
    const uint32_t offset = GlyphOffset(ch);
    if (offset == 0) return false;
    std::fill(m_grey.begin(), m_grey.end(), 0);
    std::fill(m_alpha.begin(), m_alpha.end(), 0);
    // The codes are read only inside the file and written only inside the cell,
    // whatever the offset and the runs say.
    const size_t cell = m_grey.size();
    size_t pos = offset;
    size_t pixel = 0;
    while (pos < m_file.size() && pixel < cell) {
        const uint8_t code = m_file[pos++];
        if (code == kGlyphEnd) break;
        if (code < kGlyphRunBase) {
            pixel += code;
            continue;
        }
        if (pos >= m_file.size()) break;
        const uint8_t d = m_file[pos++];
        const size_t run = std::min<size_t>((d >> 4) + 1, cell - pixel);
        const uint8_t grey = static_cast<uint8_t>(2 * (code - kGlyphRunBase));
        const uint8_t alpha = static_cast<uint8_t>((d & 15) * 17);
        std::fill_n(m_grey.begin() + pixel, run, grey);
        std::fill_n(m_alpha.begin() + pixel, run, alpha);
        pixel += run;
    }
    return true;
}

void FontData::BlitMax(const GlyphTarget& t, int x, int y) const {
    // Only whole rows of at least width pixels make sense; anything else draws nothing.
    if (!t.bits || t.width <= 0 || t.height <= 0 || t.pitch < static_cast<int64_t>(t.width) * 4) return;
    const int64_t r0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t r1 = std::min<int64_t>(m_height, static_cast<int64_t>(t.height) - y);
    const int64_t k0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t k1 = std::min<int64_t>(m_width, static_cast<int64_t>(t.width) - x);
    auto* base = static_cast<uint8_t*>(t.bits);
    for (int64_t r = r0; r < r1; ++r) {
        uint8_t* row = base + (y + r) * static_cast<int64_t>(t.pitch);
        for (int64_t k = k0; k < k1; ++k) {
            const size_t i = static_cast<size_t>(r * m_width + k);
            const uint32_t g = m_grey[i];
            const uint32_t word = uint32_t(m_alpha[i]) << 24 | g << 16 | g << 8 | g;
            uint8_t* px = row + (x + k) * 4;
            uint32_t old;
            std::memcpy(&old, px, 4);
            if (old < word) std::memcpy(px, &word, 4);  // the whole word, compared unsigned
        }
    }
}

void FontData::DrawGlyph(const GlyphTarget& target, int x, int y, char16_t ch) {
    if (!DecodeGlyph(ch)) return;
    BlitMax(target, x, y);
}

}  // namespace FILM
