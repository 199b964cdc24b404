// Any text must parse or be refused with a reason, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wnd::InputScript s;
    std::string error;
    bool ok = s.Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!ok && error.empty()) __builtin_trap();
    if (ok) {
        uint32_t last = 0;
        for (const auto& e : s.Events()) {
            if (e.atMs < last || e.atMs > wnd::InputScript::kMaxTotalMs) __builtin_trap();
            last = e.atMs;
        }
    }
    return 0;
}
