#pragma once
// A full-screen quad drawn in its vertex colour only: the fade that covers the
// picture while the mode driver and the in-game menus change what is shown.
// Fades run on the multimedia timer (milliseconds), independent of the play speed.

#include <cstdint>

#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"

namespace FILM {

// The colour of a fade after `elapsed` of `durationMs`: alpha rises from 0 when
// fading out and falls to 0 when fading in, over white or black. *visible tells
// whether the sprite is to be drawn; the result is the colour. *done is set once
// the fade has completed (a zero duration completes at once).
uint32_t FadeColour(bool fadeOut, uint32_t elapsed, uint32_t durationMs, bool white, bool* visible, bool* done);

class FadeSprite {
public:
    // Makes the sprite (colour 0) over the whole content area; false on failure.
    bool Create();
    void Destroy();
    bool IsCreated() const { return m_sprite.Get() != nullptr; }
    // Places the quad at (-0.5, -0.5) with the screen width + 1 and the content
    // height + 1 (after a device reset and a display switch).
    void Place();
    // Sets the fade for `elapsed` ms of `durationMs`; true once complete.
    bool Set(bool fadeOut, uint32_t elapsed, uint32_t durationMs, bool white);
    void Hide() { m_visible = false; }
    bool IsVisible() const { return m_visible; }
    uint32_t GetColour() const { return m_colour; }
    // Draws the quad when visible with the shared render states, alpha blended.
    void Draw();

private:
    IFaceHolder<ISprite> m_sprite;
    bool m_visible = false;
    uint32_t m_colour = 0;
};

}  // namespace FILM
