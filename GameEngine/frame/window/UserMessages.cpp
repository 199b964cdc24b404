/*
 * Hands out message numbers from a fixed block, with one byte per number in a table guarded by a
 * critical section. Allocation scans from the start, so freed numbers are reused lowest first.
 */
#include "GameEngine/frame/window/UserMessages.h"

#include <array>

#include "platform/core/Sync.h"

namespace {

struct Table {
    CriticalSection lock;
    std::array<uint8_t, kUserMessageCount> used{};
};

Table& T() {
    static Table t;
    return t;
}

}  // namespace

bool AllocUserMessage(uint32_t* out) {
    if (!out) return false;
    Table& t = T();
    CriticalSectionLock lock(t.lock);
    for (uint32_t i = 0; i < kUserMessageCount; ++i) {
        if (!t.used[i]) {
            // Any nonzero byte marks the slot as used.
            t.used[i] = 255;
            *out = kUserMessageFirst + i;
            return true;
        }
    }
    return false;
}

bool FreeUserMessage(uint32_t number) {
    // 0x8100 + 1024 = 0x8500 is the first number outside the block.
    if (number < kUserMessageFirst || number >= kUserMessageFirst + kUserMessageCount) return false;
    Table& t = T();
    CriticalSectionLock lock(t.lock);
    uint8_t& b = t.used[number - kUserMessageFirst];
    if (!b) return false;
    b = 0;
    return true;
}

void ClearUserMessages() {
    Table& t = T();
    CriticalSectionLock lock(t.lock);
    t.used.fill(0);
}
