// Any bytes must load or be refused, and hit tests on whatever loaded stay inside
// the cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/frame/clickmap/ClickableMap.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClickableMap* map = new ClickableMap();
    map->AddRef();
    MemoryFile* file = new MemoryFile(std::vector<uint8_t>(data, data + size));
    file->AddRef();
    bool loaded = map->Load(file);
    const float points[][2] = {{0.f, 0.f}, {0.5f, 0.5f}, {0.999f, 0.999f}, {-0.001f, 0.f}, {1e30f, -1e30f},
                               {__builtin_nanf(""), 0.5f}};
    for (auto& p : points) {
        int32_t r = map->HitTest(p[0], p[1]);
        if (!loaded && r != -1) __builtin_trap();
        if (r < -1 || r > 255) __builtin_trap();
    }
    file->Release();
    map->Release();
    return 0;
}
