#include "GameEngine/film/data/WholeFileStream.h"

#include <algorithm>
#include <cstring>

namespace FILM {

namespace {
// What is asked for when the file reports nothing left: a file that grew, or
// one whose size cannot be told, is still read to its end.
constexpr size_t kProbeBytes = 4096;
}  // namespace

WholeFileStream::WholeFileStream(WritableFile* file, size_t window)
    : m_file(file), m_window(std::max<size_t>(window, 1)) {
    if (m_file) m_file->AddRef();
}

WholeFileStream::~WholeFileStream() {
    if (m_file) m_file->Release();
}

bool WholeFileStream::Fill() {
    if (!m_file) return false;
    const uint64_t size = m_file->GetSize(), at = m_file->Tell();
    const uint64_t left = size > at ? size - at : kProbeBytes;
    const size_t want = size_t(std::min<uint64_t>({left, m_window, UINT32_MAX}));
    m_bytes.resize(want);
    m_pos = 0;
    const uint64_t got = m_file->Read(m_bytes.data(), uint32_t(want));
    m_bytes.resize(size_t(std::min<uint64_t>(got, want)));
    return !m_bytes.empty();
}

uint32_t WholeFileStream::Read(void* buffer, uint32_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < size) {
        if (m_pos == m_bytes.size() && !Fill()) break;
        const size_t n = std::min<size_t>(size - done, m_bytes.size() - m_pos);
        std::memcpy(out + done, m_bytes.data() + m_pos, n);
        m_pos += n;
        done += uint32_t(n);
    }
    return done;
}

uint32_t WholeFileStream::Write(const void*, uint32_t) { return 0; }

}  // namespace FILM
