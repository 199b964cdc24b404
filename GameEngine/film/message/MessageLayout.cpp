#include "GameEngine/film/message/MessageLayout.h"

#include <algorithm>

#include "GameEngine/film/message/MessageMarkup.h"

namespace FILM {

namespace {

using M = MessageMarkup;

constexpr float kCellsPerColumn = 1.5f;

size_t TextEnd(std::u16string_view text) {
    size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text.size() : nul;
}

// The characters from position from up to the next blank or the end.
int WordLength(std::u16string_view text, size_t from) {
    int n = 0;
    while (from < text.size() && text[from] != M::kSpace) {
        ++n;
        ++from;
    }
    return n;
}

}  // namespace

MessageLayout& MessageLayout::Shared() {
    static MessageLayout layout;
    return layout;
}

int MessageLayout::ParseRuby(std::u16string_view text, size_t at, int column, int line, MessageLines& lines) {
    text = text.substr(0, TextEnd(text));
    if (at >= text.size() || line < 0 || line >= MessageLines::kMaxLines) return 1;
    // The base's width in ruby cells; the base ends at the current column.
    const float width = static_cast<float>(column) * kCellsPerColumn - m_baseStart;
    float gap = 0.0f;
    if (m_previousGroup) {
        gap = m_baseStart - m_previousBaseEnd;
        if (gap < 0.0f) m_previousGroup = 0;
    }
    const bool afterGroup = m_previousGroup != 0;

    // The ruby runs to the closing bracket, or to the end of the text when the
    // bracket is missing.
    size_t close = text.find(M::kRubyClose, at + 1);
    if (close == std::u16string_view::npos) close = text.size();
    const std::u16string_view ruby = text.substr(at + 1, close - at - 1);
    const int n = static_cast<int>(ruby.size());

    const float slack = width - static_cast<float>(n);
    // Counted from the line start for the first group on a line, from the end
    // of the previous base for the groups after it.
    const float pad = slack / 2.0f + (afterGroup ? gap : m_baseStart) + 0.5f;
    const bool single = n == 1 && width == kCellsPerColumn;

    std::u16string& out = lines.ruby[static_cast<size_t>(line)];
    const int wide = static_cast<int>(pad) - (afterGroup ? 1 : 0);
    if (wide > 0) out.append(static_cast<size_t>(wide), M::kWideSpace);
    if (afterGroup && (n < 3 || pad < 2.0f)) out += M::kSpace;
    if ((slack == -0.5f && m_baseStart != 0.0f) || single) out += M::kSpace;
    if (pad < 0.0f) {
        out.assign(ruby);
    } else {
        out += ruby;
    }
    if (single) out += m_baseStart != 0.0f ? M::kWideSpace : M::kSpace;
    return n + 1;
}

void MessageLayout::LayoutText(std::u16string_view text, bool english, MessageLines& lines) {
    text = text.substr(0, TextEnd(text));
    for (int l = 0; l < MessageLines::kMaxLines; ++l) {
        // A line that receives no character must not show an older message.
        lines.text[static_cast<size_t>(l)].clear();
        lines.ruby[static_cast<size_t>(l)].clear();
        lines.hasRuby[static_cast<size_t>(l)] = 0;
    }
    m_previousGroup = 0;
    m_previousBaseEnd = 0.0f;
    int line = 0;
    int column = 0;
    size_t i = 0;

    // False when there is no further line to go to.
    auto nextLine = [&]() {
        if (line + 1 >= MessageLines::kMaxLines) return false;
        m_previousGroup = 0;
        column = 0;
        ++line;
        return true;
    };

    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == M::kRubyBase) {
            m_baseStart = static_cast<float>(column) * kCellsPerColumn;
            ++i;
        } else if (c == M::kBreakEscape && i + 1 < text.size() && text[i + 1] == M::kBreakLetter) {
            if (!nextLine()) break;
            i += 2;
        } else if (c == M::kRubyOpen) {
            const int k = ParseRuby(text, i, column, line, lines);
            m_previousBaseEnd = static_cast<float>(column) * kCellsPerColumn;
            m_previousGroup = 1;
            lines.hasRuby[static_cast<size_t>(line)] = 1;
            // Past the ruby text and its closing bracket (or the end of an unclosed one).
            i = std::min(i + static_cast<size_t>(k) + 1, text.size());
        } else {
            lines.text[static_cast<size_t>(line)] += c;
            ++column;
            ++i;
            // A word that would take the line past its last column starts the
            // next line; the blank stays at the end of this one.
            if (english && c == M::kSpace) {
                const int rest = i < text.size() ? WordLength(text, i + 1) : 0;
                if (column + rest >= kEnglishLineColumns && !nextLine()) break;
            }
        }
    }
    lines.lineCount = line + 1;
}

}  // namespace FILM
