/*
 * Picks the picture size and texel scale: only full screen with display type 1 gets 1280 x 720 at
 * 1.2 (1024 x 576 at 0.96 on mini-note), everything else 800 x 450 at 0.75.
 */
#include "GameEngine/film/msgwindow/SubtitleLayout.h"

namespace FILMOBJ {

SubtitleLayout ComputeSubtitleLayout(bool fullScreen, int displayType, bool miniNote, bool english) {
    const bool wide = displayType == 1;
    SubtitleLayout l;
    l.verticalOffset = wide ? -0.5f : 74.5f;
    l.bottomMargin = wide && !english ? 48.0f : 0.0f;
    if (fullScreen && wide) {
        if (miniNote) {
            l.width = 1024;
            l.height = 576;
            l.scale = 0.96f;
        } else {
            l.width = 1280;
            l.height = 720;
            l.scale = 1.2f;
        }
    } else {
        l.width = 800;
        l.height = 450;
        l.scale = 0.75f;
    }
    return l;
}

}  // namespace FILMOBJ
