#pragma once
// The tick rate of the script clock: frames per second at play speed 1. Set to 24
// when the engine starts; timecodes, media times and colour ramps read it.

#include <cstdint>

namespace FILM {

void InitTickRate();
uint32_t GetTickRate();

// Script frames to media time (100-ns units), rounded to the nearest unit:
// (frames x 10,000,000 + rate / 2) / rate.
int64_t FramesToMediaTime(int64_t frames);

}  // namespace FILM
