#pragma once
// Text services. Text inside the program is UTF-16 (char16_t); 8-bit text from
// resources, settings files, scripts and the registry is in the system code page,
// which is always CP932 here (never the process locale). UTF-8 is used only to
// talk to the host (file names, terminal output).
//
// Conversions never fail: a unit that cannot be represented becomes
// kAnsiDefaultChar ('?') in 8-bit text and kWideDefaultChar (U+FFFD) in UTF-16.
// The bounded forms always terminate their output and never split a double-byte
// character (a CP932 lead/trail pair or a UTF-16 surrogate pair).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr char kAnsiDefaultChar = '?';
constexpr char16_t kWideDefaultChar = 0xFFFD;

// ---- CP932 (the system code page) ------------------------------------------

// True for a byte that starts a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsAnsiLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);

// The whole 0-terminated text, converted and terminated within the given capacity
// (cut at a character boundary when it does not fit). Return the number of bytes
// or characters written without the terminator; 0 when the capacity is 0 or text
// is null.
int WideToAnsi(const char16_t* text, char* out, int outBytes);
int AnsiToWide(const char* text, char16_t* out, int outChars);

// ---- UTF-8 -----------------------------------------------------------------

std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);

// ---- 0-terminated UTF-16 helpers -------------------------------------------

// Length of a 0-terminated text (0 for null).
size_t WideLength(const char16_t* text);
// Copies src into dst (capacity in units, terminator included); cuts before a
// surrogate pair that would not fit. Returns the units copied (no terminator).
size_t CopyWide(char16_t* dst, size_t capacity, std::u16string_view src);
// The same for 8-bit CP932 text (capacity in bytes); never keeps a lone lead byte.
size_t CopyAnsi(char* dst, size_t capacity, std::string_view src);
// Longest prefix of src of at most maxUnits units that ends on a character boundary.
std::u16string_view TruncateWide(std::u16string_view src, size_t maxUnits);
std::string_view TruncateAnsi(std::string_view src, size_t maxBytes);

// ---- ASCII case folding (other letters are left as they are) ---------------

constexpr char16_t ToLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t ToUpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
std::u16string ToLowerAscii(std::u16string_view text);
std::u16string ToUpperAscii(std::u16string_view text);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
// <0, 0 or >0 like a case-insensitive compare over ASCII letters.
int CompareNoCaseAscii(std::u16string_view a, std::u16string_view b);

// A UTF-16 literal from ASCII text (for building patterns from plain strings).
std::u16string AsciiToWide(std::string_view ascii);
