#include "GameEngine/film/savedata/SaveSettings.h"

#include "GameEngine/frame/files/DataPath.h"
#include "platform/core/Format.h"

namespace FILM {

namespace {
// Keeps a value that stays inside the game; a refused one becomes empty.
std::u16string Confined(std::u16string value, std::u16string_view checked, const char16_t* key,
                        std::vector<std::u16string>* refused) {
    if (value.empty() || SaveSettings::IsInsideGame(checked)) return value;
    refused->push_back(key);
    return {};
}
}  // namespace

bool SaveSettings::IsInsideGame(std::u16string_view path) {
    if (!path.empty() && (path[0] == u'/' || path[0] == u'\\')) path.remove_prefix(1);
    // A folder may end with its separator.
    if (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.remove_suffix(1);
    return path.find(u'\0') == std::u16string_view::npos && IsAllowedDataPath(path);
}

SaveSettings SaveSettings::FromText(const SettingsText& settings) {
    SaveSettings s;
    std::u16string slots = settings.GetString(u"[SaveFileName]", u"");
    // The format is judged by what it gives for a slot number.
    const std::u16string firstSlot = FormatLimited(1024, slots, 0);
    s.slotFileFormat = Confined(slots, firstSlot, u"[SaveFileName]", &s.refusedKeys);
    s.captionFormat = settings.GetString(u"[SaveConfig]", u"");
    std::u16string flags = settings.GetString(u"[FlagFileName]", u"");
    s.flagFileName = Confined(flags, flags, u"[FlagFileName]", &s.refusedKeys);
    std::u16string folder = settings.GetString(u"[SaveFolder]", u"");
    s.saveFolder = Confined(folder, folder, u"[SaveFolder]", &s.refusedKeys);
    return s;
}

}  // namespace FILM
