#pragma once
// The CP932 <-> UTF-16 tables behind the text conversions (Text.h). They are
// written at build time from the system's iconv by tools/cp932tables, so a
// running program neither loads converter modules nor spends time building them.

#include <array>
#include <cstdint>

namespace cp932 {

constexpr char16_t kNone = 0xFFFF;  // a noncharacter: "no mapping"

struct Tables {
    std::array<char16_t, 256> single;               // single-byte characters
    std::array<std::array<char16_t, 256>, 128> dbl;  // [lead - 0x80][trail]
    std::array<uint16_t, 65536> rev;                 // UTF-16 unit -> CP932 code; 0 = none
};

constexpr bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

extern const Tables kTables;

}  // namespace cp932
