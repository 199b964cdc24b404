#pragma once
// Plain types of the sound layer: the PCM format, buffer descriptions, flags and
// result codes. Volumes are hundredths of a decibel (-10000 silent, 0 full);
// offsets and sizes are bytes of the buffer.

#include <cstdint>
#include <string>

class Event;

constexpr uint16_t kWaveFormatPcm = 1;

// Format of interleaved integer PCM.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;  // blockAlign * samplesPerSec
    uint16_t blockAlign = 0;      // bytes of one sample frame
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Buffer capabilities.
constexpr uint32_t kSoundBufferPrimary = 0x00000001;
constexpr uint32_t kSoundBufferLocSoftware = 0x00000008;
constexpr uint32_t kSoundBufferCtrlFrequency = 0x00000020;
constexpr uint32_t kSoundBufferCtrlVolume = 0x00000080;
constexpr uint32_t kSoundBufferCtrlPositionNotify = 0x00000100;
constexpr uint32_t kSoundBufferGlobalFocus = 0x00008000;
constexpr uint32_t kSoundBufferGetCurrentPosition2 = 0x00010000;

struct SoundBufferDesc {
    uint32_t size = sizeof(SoundBufferDesc);
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;  // 0 for the primary buffer
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;  // null for the primary buffer
};

// Play flags and status bits.
constexpr uint32_t kSoundPlayLooping = 0x1;
constexpr uint32_t kSoundStatusPlaying = 0x1;
constexpr uint32_t kSoundStatusBufferLost = 0x2;
constexpr uint32_t kSoundStatusLooping = 0x4;

// A position notification: the event is set when the play cursor reaches the
// offset (also when play starts there). kSoundNotifyOnStop fires when the buffer stops.
constexpr uint32_t kSoundNotifyOnStop = 0xFFFFFFFFu;
struct SoundNotifyPosition {
    uint32_t offset = 0;
    Event* event = nullptr;
};

constexpr int32_t kSoundVolumeMin = -10000;
constexpr int32_t kSoundVolumeMax = 0;
constexpr uint32_t kSoundFrequencyOriginal = 0;
constexpr uint32_t kSoundFrequencyMin = 100;
constexpr uint32_t kSoundFrequencyMax = 100000;

// Cooperative levels.
constexpr uint32_t kSoundCoopNormal = 1;
constexpr uint32_t kSoundCoopPriority = 2;

// Results: 0 success, negative failure.
using SoundResult = int32_t;
constexpr SoundResult kSoundOk = 0;
constexpr SoundResult kSoundErrGeneric = -1;
constexpr SoundResult kSoundErrInvalidParam = -2;
constexpr SoundResult kSoundErrInvalidCall = -3;
constexpr SoundResult kSoundErrBufferLost = -4;
constexpr SoundResult kSoundErrBadFormat = -5;
constexpr SoundResult kSoundErrControlUnavailable = -6;
constexpr SoundResult kSoundErrOutOfMemory = -7;
constexpr SoundResult kSoundErrNoDriver = -8;

inline bool SoundSucceeded(SoundResult r) { return r >= 0; }

// Identifies an output device of the enumeration; the default device has none.
struct SoundDeviceId {
    std::string name;
};
