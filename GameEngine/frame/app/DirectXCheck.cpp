/*
 * Keeps the start-up error text. CheckDirectX asks for 4.09 revision 0, which the fixed constants
 * always meet.
 */
#include "GameEngine/frame/app/DirectXCheck.h"

namespace {
std::u16string g_error;
}

// Asking for 0x00040009 with revision 1 gives false.
bool IsDirectXVersionAtLeast(uint32_t version, uint32_t revision) {
    return kDrawingRuntimeVersion > version ||
           (kDrawingRuntimeVersion == version && kDrawingRuntimeRevision >= revision);
}

bool CheckDirectX() {
    if (IsDirectXVersionAtLeast(0x00040009, 0)) return true;
    g_error = u"DirectX9 or later is required.";
    return false;
}

const std::u16string& GetStartupErrorText() { return g_error; }
void SetStartupErrorText(std::u16string text) { g_error = std::move(text); }
