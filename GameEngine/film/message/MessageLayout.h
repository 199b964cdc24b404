#pragma once
// Cuts message text in its markup (MessageMarkup.h) into text lines and places
// each ruby text over its base with ideographic and plain spaces.
//
// Units: a text line counts columns, one per character; the ruby line counts
// ruby cells, and a text column is 1.5 ruby cells wide. English text breaks
// before a word that would end beyond column 63.
//
// Three values carry over from one layout to the next (only the engine thread
// lays out text, one message at a time): where the last ruby base began (not
// reset between texts), where the previous base on the line ended, and whether
// a ruby group came before on this line.

#include <cstddef>
#include <string_view>

#include "GameEngine/film/message/MessageLines.h"

namespace FILM {

class MessageLayout {
public:
    // Words may reach this column; a word that would pass it starts a new line.
    static constexpr int kEnglishLineColumns = 63;

    // The one instance the script layers share.
    static MessageLayout& Shared();

    // Fills lines from text (which ends at its end or at a NUL unit). Lines
    // beyond the second are not laid out.
    void LayoutText(std::u16string_view text, bool english, MessageLines& lines);

    // One ruby group whose U+300A stands at position at, the base ending at
    // column of line; appends to that line's ruby line. Returns the number of
    // ruby characters plus one.
    int ParseRuby(std::u16string_view text, size_t at, int column, int line, MessageLines& lines);

    float GetBaseStart() const { return m_baseStart; }

private:
    float m_baseStart = 0.0f;
    float m_previousBaseEnd = 0.0f;
    int m_previousGroup = 0;
};

}  // namespace FILM
