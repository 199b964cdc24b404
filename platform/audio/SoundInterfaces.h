#pragma once
// The sound device and its buffers, reached by reference count. A device mixes
// its playing secondary buffers into one output; its primary buffer carries the
// output format and the master volume.

#include <cstdint>
#include <string>

#include "common/IFace.h"
#include "platform/audio/SoundTypes.h"

struct ISoundNotify : IFace {
    // Replaces the buffer's notification positions; refused while the buffer plays.
    virtual SoundResult SetNotificationPositions(uint32_t count, const SoundNotifyPosition* positions) = 0;

protected:
    ~ISoundNotify() = default;
};

struct ISoundBuffer : IFace {
    virtual SoundResult GetFormat(WaveFormat* out) = 0;
    virtual SoundResult GetStatus(uint32_t* out) = 0;
    // Play cursor and write cursor (the first byte that is safe to write).
    virtual SoundResult GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual SoundResult SetCurrentPosition(uint32_t offset) = 0;
    virtual SoundResult GetVolume(int32_t* out) = 0;
    virtual SoundResult SetVolume(int32_t volume) = 0;
    virtual SoundResult GetFrequency(uint32_t* out) = 0;
    // Playback rate in Hz (kSoundFrequencyOriginal for the format's own); pitch follows.
    virtual SoundResult SetFrequency(uint32_t hz) = 0;
    // Primary buffer only: the output format.
    virtual SoundResult SetFormat(const WaveFormat* format) = 0;
    // Gives write access to bytes [offset, offset + bytes) of the ring: one region,
    // or two when the range wraps. Until Unlock the regions are the caller's.
    virtual SoundResult Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                             void** region2, uint32_t* bytes2, uint32_t flags) = 0;
    virtual SoundResult Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) = 0;
    virtual SoundResult Play(uint32_t flags) = 0;
    // Stops and keeps the position.
    virtual SoundResult Stop() = 0;
    // Makes a lost buffer usable again (its bytes are kept).
    virtual SoundResult Restore() = 0;
    // The notification interface; refused without kSoundBufferCtrlPositionNotify.
    virtual SoundResult QueryNotify(ISoundNotify** out) = 0;

protected:
    ~ISoundBuffer() = default;
};

struct ISoundDevice : IFace {
    virtual SoundResult SetCooperativeLevel(void* window, uint32_t level) = 0;
    virtual SoundResult CreateSoundBuffer(const SoundBufferDesc* desc, ISoundBuffer** out) = 0;

protected:
    ~ISoundDevice() = default;
};

// Lists the output devices: first the default device (null id), then each device of
// the current output. The callback answers false to stop the enumeration.
using SoundEnumCallback = bool (*)(const SoundDeviceId* id, const std::u16string& description, void* context);
SoundResult SoundEnumerateDevices(SoundEnumCallback callback, void* context);

// A device on that output (null: the default device), with one reference.
SoundResult SoundCreateDevice(const SoundDeviceId* id, ISoundDevice** out);
