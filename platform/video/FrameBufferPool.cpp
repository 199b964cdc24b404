/*
 * Hands out reference-counted frame buffers whose storage goes back to a free list when the last
 * reference is released. Each PooledBuffer holds a shared_ptr to its pool, so the pool outlives
 * every buffer it issued.
 */
#include "platform/video/FrameBufferPool.h"

#include <new>

namespace {
// Row converters may store a few bytes past the last pixel of a frame.
constexpr size_t kSlack = 64;
}  // namespace

std::shared_ptr<FrameBufferPool> FrameBufferPool::Create(uint32_t bytes, size_t keep) {
    return std::shared_ptr<FrameBufferPool>(new FrameBufferPool(bytes, keep));
}

IMediaBuffer* FrameBufferPool::Acquire() {
    std::vector<uint8_t> storage;
    {
        // The lock covers only the free list. Allocating or zeroing a missing or wrong-sized
        // vector happens outside it.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_free.empty()) {
            storage = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    try {
        if (storage.size() != m_bytes + kSlack) storage.assign(m_bytes + kSlack, 0);
        // shared_from_this requires that the pool was made through Create.
        IMediaBuffer* buffer = new PooledBuffer(shared_from_this(), std::move(storage), m_bytes);
        buffer->AddRef();
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FrameBufferPool::Recycle(std::vector<uint8_t>&& storage) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Storage beyond m_keep kept vectors is simply freed.
    if (m_free.size() < m_keep) m_free.push_back(std::move(storage));
}

MediaResult PooledBuffer::GetBuffer(uint8_t** data, uint32_t* length) {
    if (data) *data = m_storage.data();
    if (length) *length = m_length;
    return kMediaOk;
}

PooledBuffer::~PooledBuffer() { m_pool->Recycle(std::move(m_storage)); }
