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
            const size_t undecoded =
                text.FirstUndecodedUnit() == UtfText::kAllText ? kTextOk : size_t(text.FirstUndecodedUnit());
            *nonTextAt = std::min(undecoded, FindNonTextWide(units));
        }
        return units;
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace FILM
