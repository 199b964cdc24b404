#pragma once
// Decoded frames live in buffers of one size; released buffers go back to the
// pool and are handed out again, so steady playback allocates nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/InterfaceBase.h"
#include "platform/video/IMediaBuffer.h"

class FrameBufferPool : public std::enable_shared_from_this<FrameBufferPool> {
public:
    // Buffers of `bytes` bytes (plus a little slack for converters that write whole
    // vectors); at most `keep` released buffers are kept.
    static std::shared_ptr<FrameBufferPool> Create(uint32_t bytes, size_t keep);

    // A buffer with one reference, or null when memory runs out.
    IMediaBuffer* Acquire();
    uint32_t BufferBytes() const { return m_bytes; }

private:
    FrameBufferPool(uint32_t bytes, size_t keep) : m_bytes(bytes), m_keep(keep) {}
    friend class PooledBuffer;
    void Recycle(std::vector<uint8_t>&& storage);

    const uint32_t m_bytes;
    const size_t m_keep;
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_free;
};

class PooledBuffer final : public InterfaceBase<IMediaBuffer> {
public:
    PooledBuffer(std::shared_ptr<FrameBufferPool> pool, std::vector<uint8_t>&& storage, uint32_t length)
        : m_pool(std::move(pool)), m_storage(std::move(storage)), m_length(length) {}

    MediaResult GetBuffer(uint8_t** data, uint32_t* length) override;
    uint32_t GetLength() override { return m_length; }

private:
    ~PooledBuffer() override;

    std::shared_ptr<FrameBufferPool> m_pool;
    std::vector<uint8_t> m_storage;
    uint32_t m_length;
};
