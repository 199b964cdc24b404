#pragma once
// Whether bytes that came from outside are text, and whether a settings text
// can be read as one: the checks behind the lines that name a damaged file.
// They only look; what the readers make of the bytes stays as it is.
//
// Text is what its encoding decodes: in 8-bit text (the system code page,
// CP932) every byte or double-byte pair must be a character of the code page;
// in UTF-16 every surrogate must have its pair.
//
// Control characters are no damage in themselves. A file written or edited by
// hand may hold a form feed, a vertical tab or a stray control byte; a Ctrl-Z
// or NULs at its end (as older tools end or pad a file); a UTF-8 mark at its
// start. Only a share of control characters that no text has, as random or
// binary bytes have, makes text "not text": more than one character in eight
// of what lies between the mark and the end padding, and at least eight of
// them. A file of nothing but NULs is not text either.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kTextOk = static_cast<size_t>(-1);

// Where the bytes stop being text, or kTextOk: the first byte that is no
// character, else (when control characters make the whole no text) the first
// control character.
size_t FindNonTextAnsi(std::string_view bytes);
// The same for UTF-16 units: the first surrogate without its pair, else the
// first control character of a text that is no text.
size_t FindNonTextWide(std::u16string_view text);

// The line (counted from 1) that position pos of a text lies on.
size_t LineOfPosition(std::string_view text, size_t pos);
size_t LineOfPosition(std::u16string_view text, size_t pos);

// What keeps 8-bit bytes from being read as a settings text: lines that hold a
// setting, "[key]=" and a value in double quotes.
enum class SettingsTextFault {
    None,
    NotText,    // a byte that is not text (on line `line`)
    LongLine,   // line `line` is longer than `limit` characters
    NoSetting,  // nothing in it has the shape of a setting (an empty text neither)
};

struct SettingsTextCheck {
    SettingsTextFault fault = SettingsTextFault::None;
    size_t line = 0;
    size_t limit = 0;
};

// No setting line of any file the program reads comes near this; a longer
// line is not settings text.
constexpr size_t kMaxSettingsLineChars = 4096;

// The first fault of the bytes in the order of the enumeration; 0 as the line
// limit checks no line length.
SettingsTextCheck CheckSettingsText(std::string_view bytes, size_t maxLineChars = kMaxSettingsLineChars);

// Whether a text holds something of the shape of a setting: "[", a key of at
// least one character on one line, "]=" and a double quote.
bool HoldsSetting(std::u16string_view text);

// What is wrong, in a few words that follow the file's name in a report line
// ("line 3 is not text"), in English or Japanese; empty for None.
std::u16string DescribeSettingsTextFault(const SettingsTextCheck& check, bool english);
