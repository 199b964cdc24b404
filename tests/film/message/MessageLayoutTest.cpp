/*
 * Runs MessageLayout::LayoutText over a table of texts and checks the two laid-out lines, their
 * ruby rows, their ruby flags and the line count. Ruby is written as a bar, then the base, then
 * the reading inside wide angle brackets. A literal backslash followed by n breaks the line. Ruby
 * rows are padded with wide spaces and ASCII blanks so that each reading sits over its base. A
 * reading that has no bar is measured from the base start the layout kept from its previous text,
 * so one layout object carries state from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/film/message/MessageLayout.h"

using namespace FILM;

namespace {

// The bar opens a ruby base and the two brackets enclose its reading. kWide is the ideographic
// space used to pad ruby rows.
constexpr char16_t kBar = u'\uFF5C';
constexpr char16_t kOpen = u'\u300A';
constexpr char16_t kClose = u'\u300B';
const std::u16string kWide = u"\u3000";

// Ruby markup: the base after the bar, the reading in the brackets.
std::u16string Ruby(std::u16string_view base, std::u16string_view reading) {
    std::u16string text(1, kBar);
    text.append(base).append(1, kOpen).append(reading).append(1, kClose);
    return text;
}

std::u16string Repeat(std::u16string_view s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One row of the table: the input, whether English wrapping applies, the expected text and ruby
// for each of the two lines, and the line count. The expected ruby flags are derived from whether
// each expected ruby is empty.
struct LayoutCase {
    const char* what;
    std::u16string text;
    bool english;
    std::u16string line1, ruby1, line2, ruby2;
    int lineCount;
};

TEST(MessageLayout, Table) {
    // The strings hold a literal backslash followed by n, which the layout treats as a break; a
    // backslash before any other character stays as text. English text breaks only at a blank, and
    // only when a word would pass column 63. Twelve copies of "word " fill 60 columns, so abc ends
    // at 63 and stays, while abcd would pass 63 and moves down. The line it leaves keeps its
    // trailing blank. With forty copies, only twelve are kept on each line and the rest is
    // dropped.
    const LayoutCase cases[] = {
        {"line break", u"abc\\ndef", false, u"abc", u"", u"def", u"", 2},
        {"ruby over a base that starts the line", Ruby(u"\u6f22\u5b57", u"\u304b\u3093\u3058") + u"\u3067\u3059", false,
         u"\u6f22\u5b57\u3067\u3059", u"\u304b\u3093\u3058", u"", u"", 1},
        {"one reading over one base after a character", std::u16string(u"\u3042") + Ruby(u"\u5b57", u"\u3058"), false,
         u"\u3042\u5b57", kWide + kWide + u" \u3058" + kWide, u"", u"", 1},
        {"second group padded from the first base", Ruby(u"\u6f22\u5b57", u"\u304b\u3093\u3058") + u"\u3068" +
                                                        Ruby(u"\u5b57", u"\u3058"),
         false, u"\u6f22\u5b57\u3068\u5b57", u"\u304b\u3093\u3058" + kWide + u"  \u3058" + kWide, u"", u"", 1},
        {"ruby on the second line", std::u16string(u"ab\\n") + Ruby(u"\u6f22\u5b57", u"\u304b\u3093\u3058"), false,
         u"ab", u"", u"\u6f22\u5b57", u"\u304b\u3093\u3058", 2},
        {"a reading longer than its base", Ruby(u"\u5b57", u"\u3042\u3044\u3046\u3048"), false, u"\u5b57",
         u"\u3042\u3044\u3046\u3048", u"", u"", 1},
        {"backslash without n is text", u"a\\b", false, u"a\\b", u"", u"", u"", 1},
        {"a third line is not laid out", u"a\\nb\\nc", false, u"a", u"", u"b", u"", 2},
        {"unclosed ruby runs to the end", Ruby(u"\u5b57", u"\u3058").substr(0, 4), false, u"\u5b57", u" \u3058 ", u"",
         u"", 1},
        {"text ends at a NUL", std::u16string(u"ab\0cd", 5), false, u"ab", u"", u"", u"", 1},
        {"empty text", u"", false, u"", u"", u"", u"", 1},
        {"English: a word ending at column 63 stays", Repeat(u"word ", 12) + u"abc", true,
         Repeat(u"word ", 12) + u"abc", u"", u"", u"", 1},
        {"English: a word passing column 63 starts the next line", Repeat(u"word ", 12) + u"abcd efg", true,
         Repeat(u"word ", 12), u"", u"abcd efg", u"", 2},
        {"English: no blanks, no break", Repeat(u"a", 100), true, Repeat(u"a", 100), u"", u"", u"", 1},
        {"Japanese text never breaks by itself", Repeat(u"word ", 14), false, Repeat(u"word ", 14), u"", u"", u"", 1},
        {"English: beyond two lines stops", Repeat(u"word ", 40), true, Repeat(u"word ", 12), u"",
         Repeat(u"word ", 12), u"", 2},
    };
    // Each case gets a fresh layout, so no base start kept from one case reaches the next.
    for (const LayoutCase& c : cases) {
        MessageLayout layout;
        MessageLines lines;
        layout.LayoutText(c.text, c.english, lines);
        EXPECT_EQ(lines.text[0], c.line1) << c.what;
        EXPECT_EQ(lines.ruby[0], c.ruby1) << c.what;
        EXPECT_EQ(lines.text[1], c.line2) << c.what;
        EXPECT_EQ(lines.ruby[1], c.ruby2) << c.what;
        EXPECT_EQ(lines.hasRuby[0], c.ruby1.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(lines.hasRuby[1], c.ruby2.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(lines.lineCount, c.lineCount) << c.what;
    }
}

// The second text has only one real line, yet the old second line, its ruby and its ruby flag must
// all be cleared. A trailing break still counts as two lines.
TEST(MessageLayout, ANewMessageReplacesEveryLine) {
    MessageLayout layout;
    MessageLines lines;
    layout.LayoutText(std::u16string(u"abc\\n") + Ruby(u"\u5b57", u"\u3058"), false, lines);
    layout.LayoutText(u"xyz\\n", false, lines);
    EXPECT_EQ(lines.text[0], u"xyz");
    EXPECT_EQ(lines.text[1], u"");
    EXPECT_EQ(lines.ruby[1], u"");
    EXPECT_EQ(lines.hasRuby[1], 0);
    EXPECT_EQ(lines.lineCount, 2);
}

TEST(MessageLayout, TheBaseStartCarriesOverToTheNextText) {
    MessageLayout layout;
    MessageLines lines;
    layout.LayoutText(std::u16string(u"\u3042\u3042") + kBar + u"\u5b57", false, lines);
    EXPECT_EQ(layout.GetBaseStart(), 3.0f);
    // A reading without a bar in the next text is measured from that start:
    // the base is taken to run from cell 3 to the reading's column (cell 4.5).
    layout.LayoutText(std::u16string(u"\u3042\u3042\u3042") + kOpen + u"\u3058" + kClose, false, lines);
    EXPECT_EQ(lines.ruby[0], kWide + kWide + kWide + u" \u3058" + kWide);
}

}  // namespace
