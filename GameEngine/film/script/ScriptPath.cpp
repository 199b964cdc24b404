#include "GameEngine/film/script/ScriptPath.h"

namespace FILM {

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

bool IsSafeScriptName(std::u16string_view name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    if (name.size() >= 2 && name[1] == u':') return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] == u'\0') return false;
        if (i == name.size() || IsSeparator(name[i])) {
            std::u16string_view part = name.substr(start, i - start);
            if (part == u"." || part == u"..") return false;
            start = i + 1;
        }
    }
    return true;
}

bool MakeScriptPath(std::u16string_view scriptFolder, std::u16string_view name, bool english, std::u16string* out) {
    if (!IsSafeScriptName(name)) return false;
    std::u16string path(scriptFolder);
    if (!path.empty() && !IsSeparator(path.back())) path.push_back(u'/');
    if (english) path += u"English/";
    path += name;
    path += english ? u".eng.tcs" : u".tcs";
    *out = std::move(path);
    return true;
}

}  // namespace FILM
