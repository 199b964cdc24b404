// Lays out arbitrary UTF-16 text (script text is outside data) in both modes;
// layout must stay within the two lines and never read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GameEngine/film/message/MessageLayout.h"

using namespace FILM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // Keep the lines short enough that ruby padding stays small.
    if (text.size() > 4096) return 0;
    static MessageLayout layout;
    MessageLines lines;
    layout.LayoutText(text, (size & 1) != 0, lines);
    if (lines.lineCount < 1 || lines.lineCount > MessageLines::kMaxLines) std::abort();
    for (int l = lines.lineCount; l < MessageLines::kMaxLines; ++l) {
        if (!lines.text[static_cast<size_t>(l)].empty()) std::abort();
    }
    return 0;
}
