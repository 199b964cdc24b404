#include "GameEngine/film/script/ScriptPath.h"

#include "GameEngine/frame/files/DataPath.h"

namespace FILM {

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

bool IsSafeScriptName(std::u16string_view name) {
    // The file system's rule for names from data, and no NUL that would cut the path short.
    return name.find(u'\0') == std::u16string_view::npos && IsAllowedDataPath(name);
}
bool MakeScriptPath(std::u16string_view scriptFolder, std::u16string_view name, bool english, std::u16string* out) {
    if (!IsSafeScriptName(name)) return false;
    std::u16string path(scriptFolder);
    if (!path.empty() && !IsSeparator(path.back())) path.push_back(u'/');
    // In English mode the engine's script folder already ends in "English/".
    path += name;
    path += english ? u".eng.tcs" : u".tcs";
    *out = std::move(path);
    return true;
}

}  // namespace FILM
