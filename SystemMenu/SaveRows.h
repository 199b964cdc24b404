#pragma once
// The rows of the save slots as the save and load screen and the gallery's
// play-data tab both show them: the highlight of a row, the balloon that shows
// a row's comment, how that balloon fits the lines of its comment, and the
// start from a listed slot.

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuBase.h"

namespace MENU {

// The highlight of slot row i (0..9) on the content area and the chip picture.
inline ItemRect SaveRowRect(int i) { return {0, 96.0f + 33 * i, 799, 31, 1, 122.0f + 32 * i}; }

// The comment balloon placed at slot row e (0..9), its picture alternating
// between two columns of the chip picture; a row's comment caption sits on it.
inline ItemRect CommentBalloonRect(int e) {
    return {328, 96.0f + 33 * e, 472, 97, e % 2 == 0 ? 1.0f : 474.0f, 442.0f + 98 * (e / 2)};
}

// The balloon of slot row s: its own for the first eight rows; the two bottom
// rows hang theirs from the row two above.
inline int CommentBalloonOf(int s) { return s < 8 ? s : s - 2; }

// How the balloon of slot row s fits a comment with this many full lines: its
// height, and how far it moves down so that a bottom row's balloon ends where
// that row ends.
struct BalloonFit {
    float height;
    float shift;
};
inline BalloonFit FitCommentBalloon(int s, int fullLines) {
    const float h = CommentBalloonRect(0).h;
    if (fullLines == 0) return {h / 3 - 2, s >= 8 ? 2 * h / 3 : 0};
    if (fullLines == 1) return {2 * h / 3, s >= 8 ? h / 3 : 0};
    return {h, 0};
}

// Asks the engine to start from a listed slot. A slot it cannot load (its
// GetSaveInfo answer 2) the engine names to the player as it is asked; the
// request is then taken back, the refusal sounded, and the answer is false.
inline bool AskToStartFromSlot(IEngine* engine, int slot) {
    engine->SetStartRequest(slot);
    if (engine->GetSaveInfo(slot, nullptr, 0, nullptr, 0, nullptr, 0) == 1) return true;
    engine->SetStartRequest(-1);
    engine->PlaySystemSe(kSoundCancel);
    return false;
}

}  // namespace MENU
