#pragma once
// A byte stream that saved data is read from and written to: an open file on
// disk, or memory in tests and tools. Reads and writes report the bytes moved.

#include <cstdint>

#include "common/IFace.h"

namespace FILM {

struct IByteStream : IFace {
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t size) = 0;

protected:
    ~IByteStream() = default;
};

}  // namespace FILM
