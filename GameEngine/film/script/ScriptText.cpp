#include "GameEngine/film/script/ScriptText.h"

#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/UtfText.h"

namespace FILM {

std::u16string DecodeScriptText(const uint8_t* data, size_t size) {
    // The decoder refuses empty input; an empty file is a script without commands.
    if (!data || size == 0 || size > UINT32_MAX) return {};
    try {
        UtfText text;
        text.Decode(data, static_cast<uint32_t>(size));
        return text.ToString();
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace FILM
