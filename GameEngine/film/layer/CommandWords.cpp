/*
 * Recognises the script's command words and converts the fade direction and motion level
 * arguments.
 */
#include "GameEngine/film/layer/CommandWords.h"

namespace FILM::cmd {

bool IsCommandWord(std::u16string_view name) {
    static constexpr std::u16string_view kWords[] = {
        kSkipFrame, kCreateBg, kPlayMovie, kEndRoll, kPlayVoice, kPlayBgm, kPlaySe,   kAudioComment,
        kEndBgm,    kBlackFade, kWhiteFade, kSetSelect, kNext,    kExit,    kMoveSom, kPrintText,
    };
    // A linear, exact comparison against the 16 words; the bracketed form must match character for
    // character.
    for (std::u16string_view word : kWords)
        if (name == word) return true;
    return false;
}

int FadeDirectionIsIn(std::u16string_view direction) { return direction == u"IN" ? 1 : 0; }

// Level 3 gives 153, while 0 or 6 give 0.
int SomLevelToValue(int level) { return level >= 1 && level <= 5 ? level * 51 : 0; }

}  // namespace FILM::cmd
