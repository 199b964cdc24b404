#pragma once
// FILM::objectBase: the base of everything a script layer places on its timeline
// and draws (pictures, colour fades, movies and the layer itself). A
// reference-counted render module with a time window on the layer's clock, a quad
// of four corners, a source rectangle, an ARGB colour, a blend mode, a draw
// priority and at most one running animation (alpha ramp, move or zoom).
//
// The virtual operations keep a fixed slot order after the render-module face:
// destructor, GetChildList, IsActive ... CopyVoicesTo. Everything runs on the
// engine thread; only the reference count is touched from other threads.

#include <cstdint>

#include "common/DXGraphicModule.h"
#include "common/GraphicResources.h"
#include "common/IFaceHolder.h"
#include "common/IFile.h"
#include "common/InterfaceBase.h"

namespace FILMOBJ {
class VoiceSound;
}

namespace FILM {

class ObjectTable;

// Blend modes.
constexpr int kBlendNormal = 0;
constexpr int kBlendMultiply = 1;
constexpr int kBlendAdd = 2;
constexpr int kBlendAddRevSubtractAlpha = 3;

// Animation modes.
constexpr int kAnimNone = -1;
constexpr int kAnimAlpha = 0;
constexpr int kAnimMove = 1;
constexpr int kAnimZoom = 2;

struct ObjectPoint {
    float x;
    float y;
};

class objectBase : public InterfaceBase<DXGraphicModule> {
public:
    objectBase(uint32_t startFrame, float speedFactor, uint32_t endFrame);

    // Render-module face (slots 2 to 6).
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    int32_t Render() override { return 1; }
    int32_t PostRender() override { return 1; }

    // Slot 7 is the destructor (protected below).
    virtual ObjectTable* GetChildList() { return nullptr; }
    // False before the start frame; afterwards true (the end is IsFinished's).
    virtual bool IsActive(uint32_t frame);
    virtual void Update(uint32_t) {}
    virtual bool IsFinished(uint32_t frame);
    virtual bool Pause(uint32_t) { return true; }
    virtual bool Resume(uint32_t) { return true; }
    virtual bool SetSpeed(float factor);
    // Opens name as a streamed file and takes the file's size as its own.
    virtual bool LoadFile(const char16_t* name);
    virtual void SetZoom(float) {}
    virtual void SetZoomCenter(float, float) {}
    virtual void SetOrigin(float x, float y, float scale);
    virtual void SetSize(float width, float height);
    virtual void SetPosition(float x, float y);
    virtual void MoveBy(float dx, float dy);
    virtual void FadeAlpha(uint32_t start, uint32_t end, int reverse);
    virtual void MoveTo(uint32_t start, uint32_t end, float x, float y);
    virtual void ZoomTo(uint32_t start, uint32_t end, float zoom);
    virtual void SetPriority(int priority) { m_priority = priority; }
    virtual void SetSourceRect(float left, float top, float right, float bottom);
    virtual void SetBlendMode(int mode) { m_blendMode = mode; }
    virtual void SetColor(uint32_t argb) { m_color = argb; }
    virtual void SetColorARGB(int a, int r, int g, int b);
    virtual void Finish() { m_finished = true; }
    virtual void SetLoop(int loop) { m_loop = loop; }
    virtual void Seek(uint64_t) {}
    virtual bool SetValue(float) { return true; }
    virtual void SetUserValue(uint32_t frame) { m_userValue = frame; }
    virtual void AttachVoice(FILMOBJ::VoiceSound*, const char16_t*, uint32_t) {}
    virtual void SelectVoice(const char16_t*) {}
    virtual void CopyVoicesTo(objectBase*, const char16_t*) {}

    // One animation step at frame t (the object table runs it once per processed frame).
    void Animate(uint32_t t);

    // Observers.
    uint32_t GetColor() const { return m_color; }
    int GetPriority() const { return m_priority; }
    int GetBlendMode() const { return m_blendMode; }
    int GetLoop() const { return m_loop; }
    uint32_t GetStartFrame() const { return m_startFrame; }
    uint32_t GetEndFrame() const { return m_endFrame; }
    uint32_t GetUserValue() const { return m_userValue; }
    float GetSpeedFactor() const { return m_speedFactor; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetZoomValue() const { return m_zoom; }
    int GetAnimationMode() const { return m_animMode; }
    bool IsStarted() const { return m_started; }
    bool IsFinishedFlag() const { return m_finished; }
    ObjectPoint GetCorner(int i) const { return m_corners[i]; }
    // Corners x scale + origin, as drawn.
    void GetTransformedCorners(float out[4][2]) const;
    const float* GetSourceRect() const { return m_source; }

protected:
    ~objectBase() override = default;

    // Device states for drawing with the texture (or none) in this object's blend mode.
    void SetBlendStates(IGfxTexture* texture);
    // Unbinds the textures bound by the last SetBlendStates.
    void UnbindStages();
    // Gives the sprite this object's colour and places it: over the whole back
    // buffer, letterbox bars included, in full screen with the wide display type;
    // on the transformed corners otherwise.
    void PlaceSprite(ISprite* sprite);
    // Draws the sprite with the texture in this object's blend mode and unbinds
    // it again; takes over the caller's reference to the texture.
    void DrawTextured(ISprite* sprite, IGfxTexture* texture);

    float m_originX = 0, m_originY = 0, m_scale = 1;
    float m_moveStepX = 0, m_moveStepY = 0;
    float m_moveTargetX = 0, m_moveTargetY = 0;
    float m_zoomTarget = 0;
    float m_zoom = 0;
    bool m_finished = false;
    IFaceHolder<IStreamFile> m_stream;
    int m_stageCount = 0;
    bool m_started = false;
    uint32_t m_startFrame;
    uint32_t m_endFrame;
    uint32_t m_userValue = 0;
    float m_speedFactor;
    ObjectPoint m_corners[4] = {};
    float m_source[4] = {0, 0, 0, 0};
    uint32_t m_color = 0xFFFFFFFF;
    int m_blendMode = kBlendNormal;
    int m_priority = 0;
    int m_loop = 0;
    float m_width = 0, m_height = 0;
    float m_nativeWidth = 0, m_nativeHeight = 0;
    uint32_t m_animDuration = 0;
    uint32_t m_animStart = 0;
    int m_animMode = kAnimNone;
    int m_rampReverse = 0;
};

}  // namespace FILM
