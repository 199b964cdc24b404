#pragma once
// The markup of message text (also read by the menu library's back-log view):
//   "\n" as two characters       a line break
//   U+FF5C (fullwidth bar)       the ruby base begins at the next character
//   U+300A ruby U+300B           ruby text for the base that ends just before
//                                the U+300A; brackets and ruby are not shown
//                                on the text line
// Everything else is text: "｜漢字《かんじ》です" shows 漢字です with かんじ above 漢字.

namespace FILM {

struct MessageMarkup {
    static constexpr char16_t kRubyBase = u'\uFF5C';
    static constexpr char16_t kRubyOpen = u'\u300A';
    static constexpr char16_t kRubyClose = u'\u300B';
    static constexpr char16_t kBreakEscape = u'\\';
    static constexpr char16_t kBreakLetter = u'n';
    // Fillers of the ruby line.
    static constexpr char16_t kWideSpace = u'\u3000';
    static constexpr char16_t kSpace = u' ';
};

}  // namespace FILM
