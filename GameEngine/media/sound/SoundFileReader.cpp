/*
 * Fills a read request from the engine file in a loop, since each file read takes at most a
 * 2^30-byte chunk.
 */
#include "GameEngine/media/sound/SoundFileReader.h"

#include <algorithm>

uint64_t FileSoundReader::Read(void* buffer, uint64_t size) {
    if (!m_file) return 0;
    uint64_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < size) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(size - done, 0x40000000u));
        const uint32_t n = m_file->Read(p + done, chunk);
        if (n == 0) break;
        done += n;
    }
    return done;
}
