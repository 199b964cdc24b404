#pragma once
// Four-character codes: four 8-bit characters in file order in one 32-bit word
// (the first character in the low byte, as the word is stored little-endian).

#include <cstdint>
#include <string>

struct FourCC {
    uint32_t code = 0x20202020u;  // four blanks: the empty code

    constexpr FourCC() = default;
    constexpr explicit FourCC(uint32_t c) : code(c) {}
    // From a literal of up to four characters, padded with blanks.
    template <size_t N>
    constexpr explicit FourCC(const char (&s)[N]) : code(0) {
        static_assert(N <= 5, "a four-character code has at most four characters");
        for (size_t i = 0; i < 4; ++i) {
            uint8_t c = i + 1 < N ? static_cast<uint8_t>(s[i]) : uint8_t(' ');
            code |= uint32_t(c) << (8 * i);
        }
    }

    // True for four blanks or for the zero word (both mean "no code").
    constexpr bool IsEmpty() const { return code == 0x20202020u || code == 0; }
    constexpr bool operator==(const FourCC& o) const { return code == o.code; }
    constexpr bool operator!=(const FourCC& o) const { return code != o.code; }

    std::string ToString() const {
        std::string s(4, ' ');
        for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
        return s;
    }
};

inline constexpr FourCC kFourCCNone{"    "};
inline constexpr FourCC kFourCCPack{"PACK"};
inline constexpr FourCC kFourCCFile{"FILE"};
inline constexpr FourCC kFourCCPidx{"PIDX"};
inline constexpr FourCC kFourCCDflt{"DFLT"};
