#pragma once
// The byte source a media reader pulls a movie from: sequential reads and
// 64-bit seeks over something with a known size.

#include <cstdint>

#include "common/IFace.h"
#include "platform/video/MediaResult.h"

// Seek origins.
constexpr uint32_t kStreamSeekSet = 0;
constexpr uint32_t kStreamSeekCur = 1;
constexpr uint32_t kStreamSeekEnd = 2;

// Stat flags: only the form without a name is offered.
constexpr uint32_t kStreamStatDefault = 0;
constexpr uint32_t kStreamStatNoName = 1;
// Stat types.
constexpr uint32_t kStreamTypeStream = 2;

struct MediaStreamStat {
    uint32_t type;
    uint64_t size;
};

struct IMediaByteStream : IFace {
    // Reads up to count bytes; the count read (fewer at the end) goes to *bytesRead
    // when given.
    virtual MediaResult Read(void* buffer, uint32_t count, uint32_t* bytesRead) = 0;
    virtual MediaResult Write(const void* buffer, uint32_t count, uint32_t* bytesWritten) = 0;
    // Moves to offset from the origin; the new position goes to *newPosition when
    // given.
    virtual MediaResult Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;
    // Only kStreamStatNoName is accepted.
    virtual MediaResult Stat(MediaStreamStat* out, uint32_t flags) = 0;

protected:
    ~IMediaByteStream() = default;
};
