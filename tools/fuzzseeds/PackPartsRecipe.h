#pragma once
// A small pack with part files and two patch packs, made with the pack builder
// and the program's key. The pack-part fuzz target replaces one of its files
// with its input; the seed maker gives it the real files as seeds.
//
//   Parts.GPK      base: "a" in the base file, "b" and "e" in part 1, "c" in part 2
//   Parts.GPK.000  patch 0: a newer "a" in its base file, "d" in its part 1
//   Parts.GPK.002  patch 2: a newer "b" in its base file

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "resources/CipherCode.h"
#include "tools/packbuilder/PackWriter.h"

namespace fuzzseeds {

// The files an input may replace, by the input's first byte.
inline const std::vector<std::string>& PackPartFiles() {
    static const std::vector<std::string> files = {"Parts.GPK1", "Parts.GPK2", "Parts.GPK.000", "Parts.GPK.0001",
                                                   "Parts.GPK.002"};
    return files;
}

// The entries to read back, as virtual paths.
inline const std::vector<std::u16string>& PackPartNames() {
    static const std::vector<std::u16string> names = {u"Parts/a", u"Parts/b", u"Parts/c", u"Parts/d", u"Parts/e"};
    return names;
}

inline std::vector<uint8_t> RecipeBytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

// Writes the packs into folder (which must exist and end with '/').
inline bool WritePackParts(const std::string& folder, std::string* error) {
    using packbuilder::PackInput;
    using packbuilder::Storage;
    const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    auto input = [](const char16_t* name, size_t size, uint8_t seed, Storage storage, uint8_t prefix, uint16_t part) {
        PackInput in;
        in.name = name;
        in.data = RecipeBytes(size, seed);
        in.storage = storage;
        in.prefixLength = prefix;
        in.part = part;
        return in;
    };
    packbuilder::PackWriter base(key);
    base.Add(input(u"a", 300, 1, Storage::Raw, 0, 0));
    base.Add(input(u"b", 700, 2, Storage::Raw, 16, 1));
    base.Add(input(u"c", 2000, 3, Storage::Deflate, 0, 2));
    base.Add(input(u"e", 40, 5, Storage::Raw, 8, 1));
    packbuilder::PackWriter first(key);
    first.Add(input(u"a", 120, 11, Storage::Deflate, 0, 0));
    first.Add(input(u"d", 500, 4, Storage::Raw, 4, 1));
    packbuilder::PackWriter third(key);
    third.Add(input(u"b", 90, 12, Storage::Raw, 0, 0));
    return base.Write(folder + "Parts.GPK", error) && first.Write(folder + "Parts.GPK.000", error) &&
           third.Write(folder + "Parts.GPK.002", error);
}

}  // namespace fuzzseeds
