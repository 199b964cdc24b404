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
    // The slot as the screen shows it: page and row, from 1.
    auto number = [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    const std::u16string page = number(slot / 10 + 1), row = number(slot % 10 + 1);
    const bool english = engine->GetUseEnglish();
    const std::u16string place = english ? u"page " + page + u", row " + row : page + u"ページの" + row + u"番";
    engine->LogError(english ? u"Unable to save to %s.\n" : u"%sにセーブできませんでした。\n", place.c_str());
}

}  // namespace MENU
