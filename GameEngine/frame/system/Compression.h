#pragma once
// One-shot zlib compression (the zlib format with header and checksum).

#include <cstdint>
#include <optional>
#include <vector>

// Inflates a whole zlib stream into out. Returns the bytes produced, or -1 when
// the stream is bad or does not end within the output capacity.
int32_t InflateBuffer(const void* in, uint32_t inBytes, void* out, uint32_t outCapacity);
// Deflates in into out at the level given (-1 = zlib's default level). Returns
// the bytes produced, or -1 when the output is too small or zlib fails.
int32_t DeflateBuffer(const void* in, uint32_t inBytes, void* out, uint32_t outCapacity, int level);

// Growing forms: the whole result, or nothing when the stream is bad, does not
// end, or would produce more than maxOut bytes (*overLimit, when given, tells
// the last case from the others).
std::optional<std::vector<uint8_t>> InflateAll(const void* in, size_t inBytes, size_t maxOut,
                                               bool* overLimit = nullptr);
std::optional<std::vector<uint8_t>> DeflateAll(const void* in, size_t inBytes, int level);
