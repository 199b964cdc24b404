/*
 * Answers the script objects' sound-setting calls by forwarding each one, to the menu library
 * object or to a global export.
 */
#include "GameEngine/film/assembly/MenuSoundSettings.h"

#include "GameEngine/film/screens/MenuLibrary.h"
#include "common/PanelryExports.h"

namespace FILM {

int MenuSoundSettings::GetMute() { return MenuLib().getMute(); }
int MenuSoundSettings::GetMenVoice() { return ::GetMenVoice(); }
float MenuSoundSettings::GetMasterVolume(int kind) { return MenuLib().getMasterVolume(kind); }

}  // namespace FILM
