#pragma once
// The player's sound settings as the script objects read them, answered by the
// menu library that keeps them.

#include "GameEngine/film/objects/ObjectServices.h"

namespace FILM {

class MenuSoundSettings final : public MenuSettings {
public:
    int GetMute() override;
    int GetMenVoice() override;
    float GetMasterVolume(int kind) override;
};

}  // namespace FILM
