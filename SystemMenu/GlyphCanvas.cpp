/*
 * Keeps an A8R8G8B8 frame buffer in ordinary memory and a texture made from it. Create builds both
 * and stores the buffer's pixel pointer, pitch and usable size. Draw asks the engine to render one
 * glyph cell into those pixels, and Upload copies a rectangle of them to the texture. After a
 * device loss, Invalidate drops the texture's device side and Recreate rebuilds it from the
 * buffer, which is still held.
 */
#include "SystemMenu/GlyphCanvas.h"

#include <algorithm>
#include <cstring>

#include "SystemMenu/EngineCodes.h"
#include "SystemMenu/MenuLog.h"

namespace MENU {

bool GlyphCanvas::Create(IEngine* newEngine, int newWidth, int newHeight) {
    Release();
    engine = newEngine;
    buffer.Assign(static_cast<IFBuffer*>(engine->CreateObject(kKindFrameBuffer)));
    texture.Assign(static_cast<ITexture*>(engine->CreateObject(kKindTexture)));
    if (!buffer || !texture || !buffer->Create(newWidth, newHeight, kPixelFormatA8R8G8B8)) {
        Release();
        return false;
    }
    // Draw only into what the buffer really holds.
    width = std::min(newWidth, buffer->GetWidth());
    height = std::min(newHeight, buffer->GetHeight());
    pitch = buffer->GetPitch();
    bits = static_cast<uint8_t*>(buffer->GetBits());
    // A missing pointer, or a pitch shorter than one row of 4-byte pixels, leaves the canvas
    // empty. Clear and Draw then do nothing, but the texture is still made.
    if (!bits || width <= 0 || height <= 0 || pitch < width * 4) {
        bits = nullptr;
        width = height = 0;
    }
    Clear();
    if (!texture->CreateFromFrameBuffer(buffer.Get(), 1)) {
        Release();
        return false;
    }
    return true;
}

void GlyphCanvas::Release() {
    texture.Reset();
    buffer.Reset();
    bits = nullptr;
    pitch = width = height = 0;
}

void GlyphCanvas::Clear() {
    if (!bits) return;
    for (int row = 0; row < height; ++row) std::memset(bits + size_t(row) * size_t(pitch), 0, size_t(width) * 4);
}

bool GlyphCanvas::Draw(int x, int y, char16_t ch) {
    // The whole 48-pixel cell must fit, so on a 2048-wide canvas x may be at most 2000.
    if (!bits || x < 0 || y < 0 || x > width - kCell || y > height - kCell) return false;
    engine->DrawGlyph(bits, x, y, pitch, ch);
    return true;
}

void GlyphCanvas::Upload() { Upload(0, 0, width - 1, height - 1); }

void GlyphCanvas::Upload(int left, int top, int right, int bottom) {
    if (!texture || width <= 0 || height <= 0) return;
    // Corners are clamped to the picture, so Upload(-5, 0, 5000, 10) on a 2048-wide canvas sends
    // columns 0 to 2047 of rows 0 to 10.
    GfxRect rect{std::max(0, left), std::max(0, top), std::min(width - 1, right), std::min(height - 1, bottom)};
    texture->Update(&rect);
}

void GlyphCanvas::Invalidate() {
    if (texture) texture->Invalidate();
}

bool GlyphCanvas::Recreate() {
    if (!texture || !buffer) return false;
    return texture->CreateFromFrameBuffer(buffer.Get(), 1) != 0;
}

void GlyphCanvas::Recreate(const char16_t* owner) {
    // Logs only when both objects exist and the rebuild fails; with either one missing it returns
    // quietly.
    if (!texture || !buffer || Recreate()) return;
    LogTextureError(engine, owner);
}

}  // namespace MENU
