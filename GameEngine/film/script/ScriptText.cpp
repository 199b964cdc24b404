#include "GameEngine/film/script/ScriptText.h"

#include <algorithm>

#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/UtfText.h"
#include "platform/core/TextCheck.h"

namespace FILM {

std::u16string DecodeScriptText(const uint8_t* data, size_t size, size_t* nonTextAt) {
    if (nonTextAt) *nonTextAt = kTextOk;
    // The decoder refuses empty input; an empty file is a script without commands.
    if (!data || size == 0 || size > UINT32_MAX) return {};
    try {
        UtfText text;
        text.Decode(data, static_cast<uint32_t>(size));
        std::u16string units = text.ToString();
        if (nonTextAt) {
            size_t undecoded =
                text.FirstUndecodedUnit() == UtfText::kAllText ? kTextOk : size_t(text.FirstUndecodedUnit());
            // A Ctrl-Z or NUL byte after the last whole character (as a tool
            // that marks the end of a file leaves it in UTF-16) is no damage.
            if (undecoded == units.size() && (data[size - 1] == 0x1A || data[size - 1] == 0)) undecoded = kTextOk;
            *nonTextAt = std::min(undecoded, FindNonTextWide(units));
        }
        return units;
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace FILM
