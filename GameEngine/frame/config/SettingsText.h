#pragma once
// Settings text: lines that each hold a key in square brackets, an equals sign
// and a value in double quotes ([Width]="800"). Nothing else is interpreted.
//
// A lookup takes a pattern (the bracketed key, the equals sign and the opening
// quote), finds its first occurrence anywhere in the text (case-sensitive; it
// need not start a line) and takes the value up to where it ends (see
// FindSettingsValueEnd) or up to a comma before that. A missing key gives the
// default; a present value that does not convert gives 0 (see
// platform/core/Variant.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The pattern of a bracketed key: "[Width]" -> [Width]=" .
std::u16string MakeSettingsPattern(std::u16string_view bracketedKey);

// Where a value ends, for the lookups and for the setters of the user settings
// alike. The value that starts at valueStart (right after its pattern) runs to
// the first double quote on its line, which closes it; no other character of a
// closed value counts, so it may hold brackets. A value that no quote closes
// never takes in what follows it: it ends at its line end (CR or LF), where
// another setting begins on its line (a bracketed key of at least one
// character right before =": the quote found is then that setting's opening
// quote, not this value's closing one), or at the end of the text; Ctrl-Z
// characters right before that end (an old editor's end-of-file mark) are not
// part of it.
struct SettingsValueEnd {
    size_t end;   // one past the value's last character
    bool closed;  // the double quote at `end` closes the value
};
SettingsValueEnd FindSettingsValueEnd(std::u16string_view text, size_t valueStart);

// The value after the first occurrence of the pattern, or nothing.
std::optional<std::u16string_view> FindSettingsValue(std::u16string_view text, std::u16string_view pattern);

std::u16string TextGetString(std::u16string_view text, std::u16string_view pattern, std::u16string_view defaultValue);
// -1 (true) or 0 (false).
int32_t TextGetBool(std::u16string_view text, std::u16string_view pattern, int32_t defaultValue);
int32_t TextGetInt(std::u16string_view text, std::u16string_view pattern, int32_t defaultValue);
float TextGetFloat(std::u16string_view text, std::u16string_view pattern, float defaultValue);

// 8-bit settings text (system code page) as UTF-16; the text ends at the first
// zero byte, as a 0-terminated buffer would.
std::u16string SettingsTextFromAnsi(std::string_view bytes);

// A settings text with lookups by bracketed key ("[Width]").
class SettingsText {
public:
    SettingsText() = default;
    explicit SettingsText(std::u16string text) : m_text(std::move(text)) {}
    static SettingsText FromAnsi(std::string_view bytes) { return SettingsText(SettingsTextFromAnsi(bytes)); }

    const std::u16string& GetText() const { return m_text; }
    bool IsEmpty() const { return m_text.empty(); }

    std::u16string GetString(std::u16string_view key, std::u16string_view defaultValue) const;
    int32_t GetBool(std::u16string_view key, int32_t defaultValue) const;
    int32_t GetInt(std::u16string_view key, int32_t defaultValue) const;
    float GetFloat(std::u16string_view key, float defaultValue) const;

private:
    std::u16string m_text;
};
