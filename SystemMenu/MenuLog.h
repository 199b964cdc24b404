#pragma once
// The menus' messages for pictures they cannot load and textures they cannot
// make, logged through the engine in its language (English when the engine
// says so, Japanese otherwise).

#include "common/IEngine.h"

namespace MENU {

// "Unable to open file <path>".
void LogFileError(IEngine* engine, const char16_t* path);
// "<owner> : Unable to render textures." or, for a frame buffer that could
// not be made, "<owner> : Unable to generate frame buffer." (one Japanese text
// for both).
void LogTextureError(IEngine* engine, const char16_t* owner, bool frameBuffer = false);

}  // namespace MENU
