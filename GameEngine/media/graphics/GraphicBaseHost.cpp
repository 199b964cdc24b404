// Defaults of the graphic base's seams.

#include "GameEngine/media/graphics/GraphicBaseHost.h"

#include <cstdlib>

#include "platform/core/Text.h"
#include "platform/core/Thread.h"
#include "platform/gfx/SoftwareGfx.h"

namespace {

std::u16string_view Lookup(std::u16string_view text, std::u16string_view pattern, bool* found) {
    // Uses the first match only. The value runs from just after the pattern to the next double
    // quote or comma, or to the end: pattern [W]=" in [W]="640" gives 640.
    size_t at = text.find(pattern);
    *found = at != std::u16string_view::npos;
    if (!*found) return {};
    std::u16string_view rest = text.substr(at + pattern.size());
    return rest.substr(0, rest.find_first_of(u"\","));
}

// Non-ASCII code units are dropped and strtol reads leading decimal digits: "12px" gives 12, and
// text with no digits gives 0.
int32_t ParseInt(std::u16string_view v) {
    std::string s;
    for (char16_t c : v)
        if (c < 128) s += char(c);
    return int32_t(std::strtol(s.c_str(), nullptr, 10));
}

}  // namespace

void CompleteGraphicBaseHost(GraphicBaseHost* h) {
    // The default reader gives empty text and still reports success, so every lookup then returns
    // its default.
    if (!h->readSettingsText) h->readSettingsText = [](std::u16string* text) { return text->clear(), true; };
    if (!h->textGetInt)
        h->textGetInt = [](std::u16string_view text, std::u16string_view pattern, int32_t def) {
            bool found;
            auto v = Lookup(text, pattern, &found);
            return found ? ParseInt(v) : def;
        };
    if (!h->textGetBool)
        h->textGetBool = [](std::u16string_view text, std::u16string_view pattern, int32_t def) {
            bool found;
            auto v = Lookup(text, pattern, &found);
            if (!found) return def;
            // "true" in any letter case, or any nonzero integer, gives -1; other text gives 0, so
            // "1" gives -1 and "no" gives 0.
            if (EqualsNoCaseAscii(v, u"true")) return int32_t(-1);
            return ParseInt(v) != 0 ? int32_t(-1) : int32_t(0);
        };
    if (!h->createSystem)
        h->createSystem = [] { return CreateSoftwareGfxSystem(GfxDisplayConfig::ForDesktop(1920, 1080)); };
    if (!h->showWindow) h->showWindow = [](int) {};
    if (!h->setWindowStyle) h->setWindowStyle = [](uint32_t, uint32_t) {};
    // Without a real window, the outer size is taken to equal the client size.
    if (!h->calcWindowSize) h->calcWindowSize = [](int cw, int ch, int* w, int* hh) { *w = cw, *hh = ch; };
    // The default reports that there is no window, so no position is written.
    if (!h->getWindowTopLeft) h->getWindowTopLeft = [](int*, int*) { return false; };
    if (!h->placeWindow) h->placeWindow = [](int, int, int, int, bool) {};
    if (!h->screenSizeChanged) h->screenSizeChanged = [](int, int) {};
    if (!h->sleep) h->sleep = [](uint32_t ms) { SleepMs(ms); };
}
