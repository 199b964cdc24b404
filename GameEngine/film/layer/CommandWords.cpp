#include "GameEngine/film/layer/CommandWords.h"

namespace FILM::cmd {

int FadeDirectionIsIn(std::u16string_view direction) { return direction == u"IN" ? 1 : 0; }

int SomLevelToValue(int level) { return level >= 1 && level <= 5 ? level * 51 : 0; }

}  // namespace FILM::cmd
