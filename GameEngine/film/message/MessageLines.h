#pragma once
// A laid-out message as the message window draws it: at most two text lines,
// each with a ruby line above it.

#include <array>
#include <string>

namespace FILM {

struct MessageLines {
    static constexpr int kMaxLines = 2;

    std::array<std::u16string, kMaxLines> text;
    std::array<std::u16string, kMaxLines> ruby;
    std::array<int, kMaxLines> hasRuby{0, 0};
    // -1 hide the message, 0 nothing waiting, 1 or 2 lines waiting to be shown.
    int lineCount = 0;
};

}  // namespace FILM
