#pragma once
// Where the message window lays itself out on the back buffer: the size of the
// picture area it centres on, the scale of its texels, and the two vertical
// adjustments of the display type.

namespace FILMOBJ {

struct SubtitleLayout {
    int width = 800;
    int height = 450;
    float scale = 0.75f;
    // Space kept under the last text line (wide Japanese text only).
    float bottomMargin = 0.0f;
    // Added to every y: the 4:3 back buffer shows the picture area 75 rows down.
    float verticalOffset = 74.5f;
};

// The layout of the current display: full screen with the wide display type
// takes the full-screen size (1024 x 576 on a mini-note screen, else 1280 x 720);
// everything else the window's 800 x 450.
SubtitleLayout ComputeSubtitleLayout(bool fullScreen, int displayType, bool miniNote, bool english);

}  // namespace FILMOBJ
