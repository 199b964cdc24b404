// Any bytes as a registry values file: parsing must never fail badly, and what
// parses must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "GameEngine/frame/registry/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto values = ParseRegistryValues(bytes);
    if (values && SerializeRegistryValues(*values) != bytes) std::abort();
    return 0;
}
