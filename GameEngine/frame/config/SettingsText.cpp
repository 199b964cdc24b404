/*
 * Reads settings of the form [key]="value" out of a text. A pattern is the bracketed key with ="
 * after it, and only its first occurrence counts. FindSettingsValueEnd decides where the value
 * stops: at a closing quote, at a line end, at the bracket of a setting that begins inside an
 * unclosed value, or at the end of the text. The typed getters give their default only when the
 * pattern is absent; a key that is present always has its value converted.
 */
#include "GameEngine/frame/config/SettingsText.h"

#include "platform/core/Text.h"
#include "platform/core/Variant.h"

std::u16string MakeSettingsPattern(std::u16string_view bracketedKey) {
    std::u16string p(bracketedKey);
    p += u"=\"";
    return p;
}

namespace {

// Where the setting begins whose opening quote is at `quote` (its bracket),
// when the text from valueStart up to that quote ends in a bracketed key and
// an equals sign; npos when it does not.
size_t SettingBeginningAt(std::u16string_view text, size_t valueStart, size_t quote) {
    // At least four characters must lie between valueStart and the quote: a bracket, one key
    // character, ']' and '='. For "[a]=" starting at 0 with the quote at 4, open is 0 and 0 is
    // returned.
    if (quote < valueStart + 4 || text[quote - 1] != u'=' || text[quote - 2] != u']') return std::u16string_view::npos;
    const size_t keyEnd = quote - 2;
    const size_t open = text.substr(valueStart, keyEnd - valueStart).rfind(u'[');
    // An empty key "[]=" begins no setting.
    if (open == std::u16string_view::npos || valueStart + open + 1 == keyEnd) return std::u16string_view::npos;
    return valueStart + open;
}

}  // namespace

SettingsValueEnd FindSettingsValueEnd(std::u16string_view text, size_t valueStart) {
    size_t end = text.find_first_of(u"\"\r\n", valueStart);
    if (end == std::u16string_view::npos) {
        end = text.size();
    } else if (text[end] == u'"') {
        // A quote that ends another setting's [key]=" leaves this value unclosed. For
        // [A]="1[B]="2", the quote at 10 gives 6, so A's value is "1".
        const size_t next = SettingBeginningAt(text, valueStart, end);
        if (next == std::u16string_view::npos) return {end, true};
        end = next;
    }
    while (end > valueStart && text[end - 1] == u'\x1A') --end;
    return {end, false};
}

std::optional<std::u16string_view> FindSettingsValue(std::u16string_view text, std::u16string_view pattern) {
    // An empty pattern never matches, even though find would succeed at position 0.
    if (pattern.empty()) return std::nullopt;
    size_t pos = text.find(pattern);
    if (pos == std::u16string_view::npos) return std::nullopt;
    const size_t start = pos + pattern.size();
    std::u16string_view value = text.substr(start, FindSettingsValueEnd(text, start).end - start);
    // Only the part before the first comma is taken, so "1,2" gives "1".
    return value.substr(0, value.find(u','));
}

std::u16string TextGetString(std::u16string_view text, std::u16string_view pattern, std::u16string_view defaultValue) {
    auto v = FindSettingsValue(text, pattern);
    return std::u16string(v ? *v : defaultValue);
}

int32_t TextGetBool(std::u16string_view text, std::u16string_view pattern, int32_t defaultValue) {
    auto v = FindSettingsValue(text, pattern);
    return v ? TextToBoolOrZero(*v) : defaultValue;
}

int32_t TextGetInt(std::u16string_view text, std::u16string_view pattern, int32_t defaultValue) {
    auto v = FindSettingsValue(text, pattern);
    return v ? TextToIntOrZero(*v) : defaultValue;
}

float TextGetFloat(std::u16string_view text, std::u16string_view pattern, float defaultValue) {
    auto v = FindSettingsValue(text, pattern);
    return v ? TextToFloatOrZero(*v) : defaultValue;
}

std::u16string SettingsTextFromAnsi(std::string_view bytes) {
    // The text ends at the first NUL, unlike the user settings, which drop every NUL.
    size_t nul = bytes.find('\0');
    return AnsiToWide(nul == std::string_view::npos ? bytes : bytes.substr(0, nul));
}

// Each getter builds its pattern on every call, so a key must include its brackets.
std::u16string SettingsText::GetString(std::u16string_view key, std::u16string_view defaultValue) const {
    return TextGetString(m_text, MakeSettingsPattern(key), defaultValue);
}

int32_t SettingsText::GetBool(std::u16string_view key, int32_t defaultValue) const {
    return TextGetBool(m_text, MakeSettingsPattern(key), defaultValue);
}

int32_t SettingsText::GetInt(std::u16string_view key, int32_t defaultValue) const {
    return TextGetInt(m_text, MakeSettingsPattern(key), defaultValue);
}

float SettingsText::GetFloat(std::u16string_view key, float defaultValue) const {
    return TextGetFloat(m_text, MakeSettingsPattern(key), defaultValue);
}
