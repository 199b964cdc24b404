#include "GameEngine/film/objects/TickRate.h"

#include <atomic>

namespace FILM {
namespace {
constexpr uint32_t kScriptTickRate = 24;
// Already 24 before the engine starts, so no reader ever divides by zero.
std::atomic<uint32_t> g_tickRate{kScriptTickRate};
}  // namespace

void InitTickRate() { g_tickRate = kScriptTickRate; }

uint32_t GetTickRate() { return g_tickRate.load(); }

int64_t FramesToMediaTime(int64_t frames) {
    const int64_t rate = GetTickRate();
    return (frames * 10000000 + rate / 2) / rate;
}

}  // namespace FILM
