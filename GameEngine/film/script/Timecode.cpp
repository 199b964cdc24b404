/*
 * Turns MM:SS:FF text into engine frames, reading each two-character field at a fixed offset.
 */
#include "GameEngine/film/script/Timecode.h"

#include "platform/core/Variant.h"

namespace FILM {

namespace {

// A field starting past the end counts as 0. For "01:30", the frames field is 0, giving (60 + 30)
// * 24 = 2160.
int64_t Field(std::u16string_view timecode, size_t at) {
    if (at >= timecode.size()) return 0;
    return TextToIntOrZero(timecode.substr(at, 2));
}

}  // namespace

uint32_t TimecodeToFrames(std::u16string_view timecode) {
    const int64_t minutes = Field(timecode, 0);
    const int64_t seconds = Field(timecode, 3);
    const int64_t frames = Field(timecode, 6);
    // Computed wide and then wrapped, as 32-bit frame arithmetic would.
    return static_cast<uint32_t>((minutes * 60 + seconds) * kScriptTickRate + frames);
}

uint32_t TimecodeToFrames(const char16_t* timecode) {
    // A null pointer is read as empty text, giving 0.
    return TimecodeToFrames(timecode ? std::u16string_view(timecode) : std::u16string_view());
}

}  // namespace FILM
