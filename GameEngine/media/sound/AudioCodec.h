#pragma once
// The contract between the sound decoders and the streaming player: a decoder
// turns one sound into a queue of half-second blocks of 16-bit PCM.
//
// Units: lengths and seek positions are frames of 1/24 s (signed 64-bit); block
// time stamps are 100-ns units, one frame being 416667 of them.

#include <cstdint>

#include "common/IFace.h"
#include "common/IFile.h"
#include "platform/audio/SoundTypes.h"

class SoundFileReader;

constexpr int64_t kMediaUnitsPerFrame = 416667;  // 10,000,000 / 24, rounded
constexpr int64_t kEndlessLength = -1;           // all bits set

// End modes of a decoder.
constexpr uint32_t kEndModeLoop = 0;
constexpr uint32_t kEndModeOnce = 1;

struct IAudioDecodeBuffer : IFace {
    // False when the block has no time stamp.
    virtual bool GetTime(int64_t* out) = 0;
    // Always true and kMediaUnitsPerFrame.
    virtual bool GetDuration(int64_t* out) = 0;
    // False when the block holds no bytes; the pointer stays valid while referenced.
    virtual bool GetData(void** out) = 0;
    virtual bool GetSize(uint32_t* out) = 0;

protected:
    ~IAudioDecodeBuffer() = default;
};

struct IAudioCodecModule : IFace {
    // Opening has finished (well or not); never blocks.
    virtual bool IsReady() = 0;
    // The decoder's own PCM format once a block has been decoded.
    virtual bool GetFormat(WaveFormat** out) = 0;
    // 0 loop for ever, 1 once, n > 1 n passes; applies at once when decoding had ended.
    virtual bool SetEndMode(uint32_t mode) = 0;
    virtual uint32_t GetEndMode() = 0;
    // True with kEndlessLength when looping; otherwise false with one pass in frames.
    virtual bool GetLength(int64_t* out) = 0;
    // Starts a move to that frame on the decoder's thread; false when it did not open.
    virtual bool Seek(int64_t frame) = 0;
    virtual bool IsDataReady() = 0;
    // Waits (bounded) until a seek has finished and data is ready.
    virtual bool WaitSeek() = 0;
    virtual bool IsEnd() = 0;
    // Takes the oldest block (the caller owns the reference); false at the end, when
    // nothing was decoded, or when no block came within the wait limit.
    virtual bool GetNextBuffer(IAudioDecodeBuffer** out) = 0;
    virtual bool GetTotalLength(int64_t* out) = 0;
    virtual bool IsOpen() = 0;
    virtual uint32_t GetBlockSize() = 0;

protected:
    ~IAudioCodecModule() = default;
};

// A decoder reading a streamed engine file (the decoder holds a reference).
struct IOggVorbisACM : IAudioCodecModule {
    virtual bool Open(IStreamFile* stream) = 0;

protected:
    ~IOggVorbisACM() = default;
};

// A decoder reading an engine file reader, which it owns from the call on.
struct IVorbisFileACM : IAudioCodecModule {
    virtual bool Open(SoundFileReader* reader) = 0;

protected:
    ~IVorbisFileACM() = default;
};

// A sound of an optional intro, played once, followed by the main part.
struct IBGMACM : IAudioCodecModule {
    virtual bool Open(const char16_t* mainName, const char16_t* introName) = 0;

protected:
    ~IBGMACM() = default;
};
