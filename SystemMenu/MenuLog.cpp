#include "SystemMenu/MenuLog.h"

#include <string>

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

void LogSaveError(IEngine* engine, int slot) {
    const std::string digits = std::to_string(slot);
    const std::u16string number(digits.begin(), digits.end());
    engine->LogError(engine->GetUseEnglish() ? u"Unable to save to slot %s.\n" : u"スロット%sにセーブできませんでした。\n",
                     number.c_str());
}

}  // namespace MENU
