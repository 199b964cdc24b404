#pragma once
// Script time: minutes, seconds and frames, two digits each, written MM:SS:FF,
// counted in frames of the engine clock (24 a second).

#include <cstdint>
#include <string_view>

namespace FILM {

constexpr uint32_t kScriptTickRate = 24;

// (MM * 60 + SS) * 24 + FF from characters 1-2, 4-5 and 7-8; the separators
// are not examined. A field that is missing (a short timecode) or not a number
// counts as 0.
uint32_t TimecodeToFrames(std::u16string_view timecode);
uint32_t TimecodeToFrames(const char16_t* timecode);

}  // namespace FILM
