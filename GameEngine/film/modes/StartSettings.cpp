/*
 * Reads the start script file and the ending list from 8-bit text into plain structs. Only each
 * file's first kMaxBytes bytes are parsed.
 */
#include "GameEngine/film/modes/StartSettings.h"

#include "GameEngine/frame/config/SettingsText.h"
#include "platform/core/Format.h"

namespace FILM {

StartSettings StartSettings::Parse(std::string_view bytes) {
    const SettingsText text = SettingsText::FromAnsi(bytes.substr(0, kMaxBytes));
    StartSettings s;
    // A default of -1 means any flag key missing from the file reads as on.
    s.logoIsMovie = text.GetBool(u"[MovieView]", -1) != 0;
    s.logoView = text.GetBool(u"[LogoView]", -1) != 0;
    // A missing key yields the default string, which is not "Title", so startInGame is true; only
    // an exact "Title" starts at the title screen.
    s.startInGame = text.GetString(u"[StartMode]", u"Titel") != u"Title";
    s.endingBackground = text.GetBool(u"[EndBGView]", -1) != 0;
    s.startScript = text.GetString(u"[StartScript]", u"");
    s.titleMusic = text.GetString(u"[TitleBGM]", u"");
    s.menuMusic = text.GetString(u"[SystemBGM]", u"");
    s.baseFile = text.GetString(u"[BaseFile]", u"");
    // A logo without a name is no logo: it gets no extension either.
    s.logoFile = text.GetString(u"[LogoFile]", u"");
    // For example "logo" with "[MovieView]" 0 becomes "logo.png", while an empty name stays empty.
    if (!s.logoFile.empty()) s.logoFile += s.logoIsMovie ? u".wmv" : u".png";
    return s;
}

EndingList EndingList::Parse(std::string_view bytes) {
    const SettingsText text = SettingsText::FromAnsi(bytes.substr(0, kMaxBytes));
    EndingList list;
    list.allClear = text.GetString(u"[AllClear]", u"");
    list.endingMax = text.GetInt(u"[EndingMax]", 0);
    if (list.endingMax < 0) list.endingMax = 0;
    // The count is clamped to 0..kMaxEndings, so a negative "[EndingMax]" reads no keys, and 5
    // reads "[Ending01]" to "[Ending05]" into indexes 0 to 4.
    if (list.endingMax > kMaxEndings) list.endingMax = kMaxEndings;
    for (int n = 1; n <= list.endingMax; ++n) {
        const std::u16string key = FormatLimited(kMaxPatternChars, u"[Ending%02d]", n);
        list.endings.push_back(text.GetString(key, u""));
    }
    return list;
}

std::u16string EndingList::EndingPicture(int endNo) const {
    // Any index outside the list, including a negative one, gives an empty name.
    if (endNo < 0 || size_t(endNo) >= endings.size()) return {};
    return endings[size_t(endNo)];
}

}  // namespace FILM
