#include "platform/core/TextCheck.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Cp932Tables.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace {

bool IsLayoutControl(uint32_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsControl(uint32_t c) { return (c < 0x20 && !IsLayoutControl(c)) || c == 0x7F; }

template <class CharT>
size_t LineOf(std::basic_string_view<CharT> text, size_t pos) {
    size_t line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == CharT('\n');
    return line;
}

}  // namespace

size_t FindNonTextAnsi(std::string_view bytes) {
    const cp932::Tables& t = cp932::kTables;
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            if (IsControl(b)) return i;
            ++i;
        } else if (IsAnsiLeadByte(b)) {
            if (i + 1 >= bytes.size()) return i;
            const uint8_t trail = static_cast<uint8_t>(bytes[i + 1]);
            if (!cp932::IsTrailByte(trail) || t.dbl[b - 0x80][trail] == cp932::kNone) return i;
            i += 2;
        } else {
            if (t.single[b] == cp932::kNone) return i;
            ++i;
        }
    }
    return kTextOk;
}

size_t FindNonTextWide(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsControl(c)) return i;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return i;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return i;
        }
    }
    return kTextOk;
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
