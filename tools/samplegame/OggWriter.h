#pragma once
// Encodes mono 16-bit-range PCM (floats from -1 to 1) as an Ogg Vorbis file
// with libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace samplegame {

// Empty on failure (the reason in *error when given).
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality,
                                     std::string* error = nullptr);

}  // namespace samplegame
