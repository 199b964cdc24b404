#pragma once
// Text from data files printed one item a line (a listing, a report on the
// terminal): every control character is written as a visible escape, so nothing
// a file holds can break a line, move the cursor or change the terminal's
// colours, and two texts that differ print differently.
//
//   \n, \r, \t      line feed, carriage return, tab
//   \\              a backslash
//   \xHH            any other character up to U+001F, and U+007F
//   \uHHHH          U+0080 to U+009F, and half of a UTF-16 pair standing alone
//   \ and the character    each character the caller names besides

#include <string>
#include <string_view>

// U+0000 to U+001F and U+007F to U+009F: characters that are never drawn.
constexpr bool IsControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool HasControlCharacter(std::u16string_view text);

// The text escaped as above, in UTF-8.
std::string EscapeControlCharacters(std::u16string_view text, std::u16string_view alsoEscaped = {});
