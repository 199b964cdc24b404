#include "platform/core/TextCheck.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "platform/core/Cp932Tables.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace {

// More control characters than one in this many, and at least the least
// number, are no text.
constexpr size_t kControlShare = 8;
constexpr size_t kLeastControls = 8;

// The layout controls: TAB, line feed, vertical tab, form feed, carriage return.
bool IsLayoutControl(uint32_t c) { return c >= u'\t' && c <= u'\r'; }
bool IsControl(uint32_t c) { return (c < 0x20 && !IsLayoutControl(c)) || c == 0x7F; }
// What older tools leave after the end of a text: a Ctrl-Z, NULs.
bool IsEndPadding(uint32_t c) { return c == 0 || c == 0x1A; }

template <class CharT>
size_t LineOf(std::basic_string_view<CharT> text, size_t pos) {
    size_t line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == CharT('\n');
    return line;
}

// The characters of a text: after its mark, before its end padding.
struct Span {
    size_t begin, end;
};

template <class CharT>
Span TextSpan(std::basic_string_view<CharT> text, std::basic_string_view<CharT> mark) {
    Span span{text.substr(0, mark.size()) == mark ? mark.size() : 0, text.size()};
    using Unsigned = std::make_unsigned_t<CharT>;
    while (span.end > span.begin && IsEndPadding(static_cast<Unsigned>(text[span.end - 1]))) --span.end;
    return span;
}

// Nothing but end padding is an empty text, unless it holds a NUL: a file
// filled with zeros.
template <class CharT>
size_t PaddingAlone(std::basic_string_view<CharT> text, const Span& span) {
    return text.find(CharT(0), span.begin) == std::basic_string_view<CharT>::npos ? kTextOk : span.begin;
}

// The control characters of a text, as it is walked: where the first stands,
// and how many there are.
struct Controls {
    size_t count = 0, first = kTextOk;
    void Add(size_t at) {
        if (count++ == 0) first = at;
    }
    // The first of them when they are too many for a text of `chars` characters.
    size_t Verdict(size_t chars) const {
        return count >= kLeastControls && count > chars / kControlShare ? first : kTextOk;
    }
};

}  // namespace

// Both walks keep to the plain characters' path, which nearly every character
// takes: a character of two units (a double-byte pair, a surrogate pair) is
// counted there, so that the number of characters is the span less the pairs.
size_t FindNonTextAnsi(std::string_view bytes) {
    const Span span = TextSpan(bytes, std::string_view("\xEF\xBB\xBF"));
    if (span.begin == span.end) return PaddingAlone(bytes, span);
    const cp932::Tables& t = cp932::kTables;
    Controls controls;
    size_t pairs = 0;
    for (size_t i = span.begin; i < span.end;) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            if (IsControl(b)) controls.Add(i);
            ++i;
        } else if (IsAnsiLeadByte(b)) {
            if (i + 1 >= span.end) return i;
            const uint8_t trail = static_cast<uint8_t>(bytes[i + 1]);
            if (!cp932::IsTrailByte(trail) || t.dbl[b - 0x80][trail] == cp932::kNone) return i;
            ++pairs;
            i += 2;
        } else {
            if (t.single[b] == cp932::kNone) return i;
            ++i;
        }
    }
    return controls.Verdict(span.end - span.begin - pairs);
}

size_t FindNonTextWide(std::u16string_view text) {
    const Span span = TextSpan(text, std::u16string_view(u"\uFEFF"));
    if (span.begin == span.end) return PaddingAlone(text, span);
    Controls controls;
    size_t pairs = 0;
    for (size_t i = span.begin; i < span.end; ++i) {
        const char16_t c = text[i];
        if (c < 0xD800) {
            if (IsControl(c)) controls.Add(i);
        } else if (c <= 0xDBFF) {
            if (i + 1 >= span.end || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return i;
            ++pairs;
            ++i;
        } else if (c <= 0xDFFF) {
            return i;
        }
    }
    return controls.Verdict(span.end - span.begin - pairs);
}

size_t LineOfPosition(std::string_view text, size_t pos) { return LineOf(text, pos); }
size_t LineOfPosition(std::u16string_view text, size_t pos) { return LineOf(text, pos); }

bool HoldsSetting(std::u16string_view text) {
    for (size_t open = text.find(u'['); open != std::u16string_view::npos; open = text.find(u'[', open + 1)) {
        size_t close = open + 1;
        while (close < text.size() && text[close] != u']' && text[close] != u'\n' && text[close] != u'[') ++close;
        if (close > open + 1 && text.substr(close, 3) == u"]=\"") return true;
    }
    return false;
}

SettingsTextCheck CheckSettingsText(std::string_view bytes, size_t maxLineChars) {
    SettingsTextCheck check;
    if (const size_t bad = FindNonTextAnsi(bytes); bad != kTextOk) {
        check.fault = SettingsTextFault::NotText;
        check.line = LineOfPosition(bytes, bad);
        return check;
    }
    const std::u16string text = AnsiToWide(bytes);
    if (maxLineChars) {
        size_t line = 1, start = 0;
        for (;;) {
            const size_t end = std::min(text.find(u'\n', start), text.size());
            if (end - start > maxLineChars) {
                check.fault = SettingsTextFault::LongLine;
                check.line = line;
                check.limit = maxLineChars;
                return check;
            }
            if (end == text.size()) break;
            start = end + 1;
            ++line;
        }
    }
    if (!HoldsSetting(text)) check.fault = SettingsTextFault::NoSetting;
    return check;
}

std::u16string DescribeSettingsTextFault(const SettingsTextCheck& check, bool english) {
    const int64_t line = static_cast<int64_t>(check.line), limit = static_cast<int64_t>(check.limit);
    switch (check.fault) {
    case SettingsTextFault::None:
        return {};
    case SettingsTextFault::NotText:
        return english ? Format(u"line %d is not text", line) : Format(u"%d行目がテキストではありません", line);
    case SettingsTextFault::LongLine:
        return english ? Format(u"line %d is longer than %d characters", line, limit)
                       : Format(u"%d行目が%d文字を超えています", line, limit);
    case SettingsTextFault::NoSetting:
        return english ? std::u16string(u"it holds no setting") : std::u16string(u"設定が一つもありません");
    }
    return {};
}
