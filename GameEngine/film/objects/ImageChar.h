#pragma once
// FILMOBJ::ImageChar: one full-screen picture of a script layer (a background, or
// a scene with characters). The PNG file is decoded on a loader thread of the
// object's own; the engine thread makes the texture when it first draws the
// object and again after a lost device. While a voice of a key sounds, the
// picture cycles that key's three mouth frames over its mouth region.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "GameEngine/film/objects/ObjectBase.h"
#include "GameEngine/film/objects/VoiceSlots.h"
#include "common/GraphicResources.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

namespace FILMOBJ {

class ImageChar : public FILM::objectBase, public Thread {
public:
    ImageChar(uint32_t startFrame, float speedFactor, uint32_t endFrame);
    // The draw priority (not the loader thread's).
    using FILM::objectBase::SetPriority;

    int32_t OnLostDevice() override;
    int32_t OnResetDevice(IGfxDevice* device) override;
    int32_t PreRender() override;
    int32_t Render() override;
    int32_t PostRender() override { return 1; }
    // Inside the window [start, end] once the picture is decoded.
    bool IsActive(uint32_t frame) override;
    // At the end frame: finished, and the loader thread is waited for.
    bool IsFinished(uint32_t frame) override;
    // Starts decoding name + ".png" on the loader thread; false only for a null name.
    bool LoadFile(const char16_t* name) override;
    // Keeps the picture at 800 x 450 units; the value is only stored.
    void SetZoom(float zoom) override;
    void SetZoomCenter(float width, float height) override;
    void AttachVoice(VoiceSound* voice, const char16_t* key, uint32_t startFrame) override;
    // Loads the mouth frames of a key (once; a key that failed is not tried again).
    void SelectVoice(const char16_t* key) override;
    void CopyVoicesTo(FILM::objectBase* target, const char16_t* targetName) override;

    // Observers.
    bool IsLoaded() const { return m_loaded.load(); }
    bool IsTextureReady() const { return m_textureReady; }
    // Waits until decoding ended either way; true when it succeeded.
    bool WaitLoaded(uint32_t timeoutMs);
    // Pictures of all objects whose decoding has started and not yet ended
    // (tests that drive the clock by hand wait for them).
    static uint32_t LoadsUnderWay();
    const VoiceSlots& GetVoices() const { return m_voices; }
    const MouthPart* GetMouthPart(const std::u16string& key) const;
    bool HasFailedKey(const std::u16string& key) const { return m_failedKeys.count(key) != 0; }
    IFBuffer* GetFrameBuffer() const { return m_frameBuffer.Get(); }

    // Longest file path including the extension, in code units.
    static constexpr size_t kMaxPath = 127;

protected:
    ~ImageChar() override;
    uint32_t Run() override;

private:
    bool MakeTexture();
    void SizeOnce();
    void MouthStep();
    void ShowMouthFrame(VoiceEntry& entry, int frame);
    IFBuffer* LoadMouthFrame(const std::u16string& path);

    std::map<std::u16string, std::unique_ptr<MouthPart>> m_mouthParts;
    std::set<std::u16string> m_failedKeys;
    std::atomic<bool> m_loaded{false};
    CriticalSection m_stateLock;
    CriticalSection m_pictureLock;
    IFaceHolder<IFBuffer> m_frameBuffer;
    IFaceHolder<ITexture> m_texture;
    IFaceHolder<ISprite> m_sprite;
    std::u16string m_name;
    bool m_textureReady = false;
    Event m_failedEvent{true, false};
    Event m_startEvent{true, false};
    Event m_loadedEvent{true, false};
    VoiceSlots m_voices;
    bool m_sizeFixed = false;
};

}  // namespace FILMOBJ
