#pragma once
// A block of decoded media data handed out by a reader.

#include <cstdint>

#include "common/IFace.h"
#include "platform/video/MediaResult.h"

struct IMediaBuffer : IFace {
    // The data and its length in bytes; valid while the buffer is referenced.
    virtual MediaResult GetBuffer(uint8_t** data, uint32_t* length) = 0;
    virtual uint32_t GetLength() = 0;

protected:
    ~IMediaBuffer() = default;
};
