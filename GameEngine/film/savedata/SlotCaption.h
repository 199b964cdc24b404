#pragma once
// A slot's caption carried inside its own slot file, so that the slot file and
// its caption are replaced together in one step.
//
// The block follows the back-log image, whose reader stops at the image's end
// record and never sees it:
//
//   String caption, String comment      (the encodings of the binary archive)
//   4 bytes: the length of those two strings in bytes (little-endian)
//   4 bytes: "SCap"
//
// A slot file without the block (the last byte of a bare image is its end
// record, 0) simply has no caption of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "GameEngine/frame/files/WritableFile.h"

namespace FILM {

struct SlotCaption {
    std::u16string caption;  // the date text followed by the chapter text
    std::u16string comment;

    // Longest caption or comment kept, in UTF-16 units (the save screen hands
    // over at most 255).
    static constexpr uint32_t kMaxUnits = 1024;

    // Appends the block to the bytes of a slot image; false when a text is too long.
    bool AppendTo(std::vector<uint8_t>& image) const;
    // Reads the block at the end of an open file; false when the file has none
    // or it is damaged. damaged (when given) tells the two apart: it is set when
    // the file cannot be read, or ends neither in a whole block nor as a bare
    // image does.
    bool ReadFrom(WritableFile* file, bool* damaged = nullptr);
};

}  // namespace FILM
