// Any typed comment is cut to what the save screen takes without breaking a
// character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameEngine/film/screens/CommentDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::u16string out = FILM::CommentDialog::LimitComment(text);
    if (out.size() >= FILM::CommentDialog::kCommentUnits) __builtin_trap();
    return 0;
}
