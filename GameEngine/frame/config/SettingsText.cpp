#include "GameEngine/frame/config/SettingsText.h"

#include "platform/core/Text.h"
#include "platform/core/Variant.h"

std::u16string MakeSettingsPattern(std::u16string_view bracketedKey) {
    std::u16string p(bracketedKey);
    p += u"=\"";
    return p;
}

std::optional<std::u16string_view> FindSettingsValue(std::u16string_view text, std::u16string_view pattern) {
    if (pattern.empty()) return std::nullopt;
    size_t pos = text.find(pattern);
    if (pos == std::u16string_view::npos) return std::nullopt;
    std::u16string_view rest = text.substr(pos + pattern.size());
    size_t end = rest.find_first_of(u"\",\r\n");
    return rest.substr(0, end == std::u16string_view::npos ? rest.size() : end);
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
    size_t nul = bytes.find('\0');
    return AnsiToWide(nul == std::string_view::npos ? bytes : bytes.substr(0, nul));
}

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
