#include "GameEngine/film/savedata/SaveSettings.h"

namespace FILM {

SaveSettings SaveSettings::FromText(const SettingsText& settings) {
    SaveSettings s;
    s.slotFileFormat = settings.GetString(u"[SaveFileName]", u"");
    s.captionFormat = settings.GetString(u"[SaveConfig]", u"");
    s.flagFileName = settings.GetString(u"[FlagFileName]", u"");
    return s;
}

}  // namespace FILM
