/*
 * Builds the menus' file and texture failure messages, choosing the English or Japanese text by
 * the engine's language flag and passing the path or the owner name as the only %s argument.
 */
#include "SystemMenu/MenuLog.h"

namespace MENU {

void LogFileError(IEngine* engine, const char16_t* path) {
    engine->LogError(engine->GetUseEnglish() ? u"Unable to open file %s\n"
                                             : u"ファイル「%s」を開けません。\n",
                     path);
}

void LogTextureError(IEngine* engine, const char16_t* owner, bool frameBuffer) {
    const char16_t* english =
        frameBuffer ? u"%s : Unable to generate frame buffer.\n" : u"%s : Unable to render textures.\n";
    engine->LogError(engine->GetUseEnglish() ? english : u"%s : テクスチャの確保に失敗しました。\n", owner);
}

}  // namespace MENU
