#pragma once
// The display shapes the menus lay themselves out for. In the 4:3 shape and in
// a wide window the content keeps its pixel size; in the wide shape in full
// screen it is scaled up to the screen.

#include "common/IEngine.h"

namespace MENU {

// Whether the engine shows the wide shape in full screen.
inline bool IsWideFullScreen(IEngine* engine) {
    return engine->IsFullScreen() == 1 && engine->GetDisplayType() == 1;
}

// The factor from content pixels to screen pixels in the wide shape in full
// screen: smaller with the mini-note setting.
inline float WideFullScreenScale(IEngine* engine) { return engine->GetTypeMiniNote() ? 1.28f : 1.6f; }

}  // namespace MENU
