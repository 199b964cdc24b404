/*
 * Declares the two ISoundBuffer implementations a sound device creates. Both hold the SoundMixer
 * by shared_ptr, so the mixer lives as long as any buffer does, even after its device is gone. A
 * SecondaryBuffer embeds its voice, and its destructor is protected, so outside code ends its life
 * only through reference counting.
 */
#pragma once
// The buffer objects a sound device hands out: secondary buffers (a voice of the
// mixer each), the primary buffer (output format and master volume) and the
// notification interface of a secondary buffer.

#include <memory>

#include "common/InterfaceBase.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/audio/SoundMixer.h"

class SecondaryBuffer : public InterfaceBase<ISoundBuffer> {
public:
    SecondaryBuffer(std::shared_ptr<SoundMixer> mixer, const SoundBufferDesc& desc);

    SoundResult GetFormat(WaveFormat* out) override;
    SoundResult GetStatus(uint32_t* out) override;
    SoundResult GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    SoundResult SetCurrentPosition(uint32_t offset) override;
    SoundResult GetVolume(int32_t* out) override;
    SoundResult SetVolume(int32_t volume) override;
    SoundResult GetFrequency(uint32_t* out) override;
    SoundResult SetFrequency(uint32_t hz) override;
    SoundResult SetFormat(const WaveFormat* format) override;
    SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                     uint32_t* bytes2, uint32_t flags) override;
    SoundResult Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override;
    SoundResult Play(uint32_t flags) override;
    SoundResult Stop() override;
    SoundResult Restore() override;
    SoundResult QueryNotify(ISoundNotify** out) override;

    // Used by the notification object.
    SoundResult SetNotifications(uint32_t count, const SoundNotifyPosition* positions);

protected:
    ~SecondaryBuffer() override;

private:
    std::shared_ptr<SoundMixer> m_mixer;
    // Attached to the mixer for the buffer's whole life and only touched under the mixer's lock.
    SoundVoice m_voice;
};

class PrimaryBuffer : public InterfaceBase<ISoundBuffer> {
public:
    PrimaryBuffer(std::shared_ptr<SoundMixer> mixer, uint32_t flags);

    SoundResult GetFormat(WaveFormat* out) override;
    SoundResult GetStatus(uint32_t* out) override;
    SoundResult GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    SoundResult SetCurrentPosition(uint32_t offset) override;
    SoundResult GetVolume(int32_t* out) override;
    SoundResult SetVolume(int32_t volume) override;
    SoundResult GetFrequency(uint32_t* out) override;
    SoundResult SetFrequency(uint32_t hz) override;
    SoundResult SetFormat(const WaveFormat* format) override;
    SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                     uint32_t* bytes2, uint32_t flags) override;
    SoundResult Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override;
    SoundResult Play(uint32_t flags) override;
    SoundResult Stop() override;
    SoundResult Restore() override;
    SoundResult QueryNotify(ISoundNotify** out) override;

private:
    std::shared_ptr<SoundMixer> m_mixer;
    // The creation flags; only kSoundBufferCtrlVolume is checked.
    uint32_t m_flags;
};
