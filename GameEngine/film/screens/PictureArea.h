#pragma once
// Where the full-screen sheets and the movie view draw: the 800 x 450 picture
// area, moved down by 75 lines on the 4:3 shape, or the whole content area in
// full screen with the wide shape. Computed from the graphic base at load and
// after every device reset.

struct IGfxDevice;
struct IGfxTexture;

namespace MENU {

struct PictureArea {
    float yOffset = 0.0f;
    float width = 801.0f;
    float height = 451.0f;
};

PictureArea ComputePictureArea();

// The states a sheet or movie frame draws with: the shared render states, the
// texture modulated by the vertex colour on stage 0, stage 1 off, alpha blended.
void ApplySheetStates(IGfxDevice* device, IGfxTexture* texture);

}  // namespace MENU
