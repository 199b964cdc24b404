#pragma once
// The one block of 2D render, sampler and texture-stage states that every drawer
// (script objects, message window, sheets, and the menus through the engine)
// applies before setting its own. The engine records it when its thread starts
// and after a device reset, and releases it when the device is lost and when its
// thread ends. All on the drawing thread.

struct ISprite;

namespace FILM {

// Sets the defaults on the current device: blending and vertex colour on; samplers
// 0 to 7 linear and clamped; stages 0 and 1 disabled with arguments TEXTURE and
// CURRENT.
void ApplyDefaultRenderStates();
// Records the defaults into the process-wide state block (none when recording fails).
void RecordRenderStates();
// Applies the recorded block (false when that fails), or the defaults when none
// is recorded (true).
bool ApplyRenderStates();
void ReleaseRenderStates();
bool HasRecordedRenderStates();
// Draws a sprite as a plain colour quad blended by its alpha (the fade sprites'
// way): the shared states, no texture, source alpha over the target.
void DrawColourQuad(ISprite* sprite);

}  // namespace FILM
