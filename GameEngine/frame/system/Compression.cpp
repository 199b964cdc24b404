/*
 * Wraps zlib in two ways: one-shot Z_FINISH runs into a caller's fixed buffer, and a chunked
 * inflate into a vector capped at maxOut. DeflateAll sizes a buffer with compressBound and hands
 * the work to DeflateBuffer. Each function ends its z_stream on every path after a successful
 * init. Anything short of Z_STREAM_END gives -1 or nothing.
 */
#include "GameEngine/frame/system/Compression.h"

#include <zlib.h>

#include <cstring>

int32_t InflateBuffer(const void* in, uint32_t inBytes, void* out, uint32_t outCapacity) {
    // A null pointer is accepted only together with a zero length.
    if ((!in && inBytes) || (!out && outCapacity)) return -1;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return -1;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    zs.avail_in = inBytes;
    zs.next_out = static_cast<Bytef*>(out);
    zs.avail_out = outCapacity;
    int rc = inflate(&zs, Z_FINISH);
    // Taken before inflateEnd. A capacity above INT32_MAX can make the cast negative, and that
    // case is rejected below.
    int32_t produced = static_cast<int32_t>(outCapacity - zs.avail_out);
    inflateEnd(&zs);
    // Only a stream that ends within the output counts; partial output is never used.
    if (rc != Z_STREAM_END || produced < 0) return -1;
    return produced;
}

int32_t DeflateBuffer(const void* in, uint32_t inBytes, void* out, uint32_t outCapacity, int level) {
    if ((!in && inBytes) || (!out && outCapacity)) return -1;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, level) != Z_OK) return -1;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    zs.avail_in = inBytes;
    zs.next_out = static_cast<Bytef*>(out);
    zs.avail_out = outCapacity;
    int rc = deflate(&zs, Z_FINISH);
    int32_t produced = static_cast<int32_t>(outCapacity - zs.avail_out);
    deflateEnd(&zs);
    // With Z_FINISH, an output that is too small yields Z_OK or Z_BUF_ERROR rather than
    // Z_STREAM_END, so it reports -1.
    if (rc != Z_STREAM_END || produced < 0) return -1;
    return produced;
}

std::optional<std::vector<uint8_t>> InflateAll(const void* in, size_t inBytes, size_t maxOut, bool* overLimit) {
    if (overLimit) *overLimit = false;
    if (!in && inBytes) return std::nullopt;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    const uint8_t* src = static_cast<const uint8_t*>(in);
    size_t left = inBytes;
    uint8_t chunk[16384];
    bool ok = false;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            // avail_in is a uInt, so input is fed in pieces of at most 1 GiB and larger buffers
            // still inflate.
            uInt take = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
            zs.next_in = const_cast<Bytef*>(src);
            zs.avail_in = take;
            src += take;
            left -= take;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        int rc = inflate(&zs, Z_NO_FLUSH);
        size_t got = sizeof chunk - zs.avail_out;
        // Subtracting cannot underflow because out.size() never passes maxOut. With maxOut 20000,
        // a first chunk of 16384 fits and the next 16384 exceeds the 3616 left.
        if (got > maxOut - out.size()) {  // more than the caller allows
            if (overLimit) *overLimit = true;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR only means no progress this call, so the loop goes on.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // bad data
        if (zs.avail_in == 0 && left == 0 && got < sizeof chunk) break;  // the stream is cut
    }
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> DeflateAll(const void* in, size_t inBytes, int level) {
    // DeflateBuffer takes a uint32_t length and returns an int32_t count, hence the 0x7FFFFFFF
    // cap.
    if ((!in && inBytes) || inBytes > 0x7FFFFFFFu) return std::nullopt;
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(inBytes)) + 16);
    int32_t n = DeflateBuffer(in, static_cast<uint32_t>(inBytes), out.data(), static_cast<uint32_t>(out.size()), level);
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}
