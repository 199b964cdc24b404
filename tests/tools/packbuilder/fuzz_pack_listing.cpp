// The pack builder's list and extract on untrusted packs. The first byte picks
// the level: 0 the rest is both the data area and the unpacked index of a
// well-formed pack (so entry names and fields reach the extraction), 1 the
// whole base file as it lies on disk. Extraction must write nothing outside
// its folder, whatever the entry names say.
//
// The pack builder reads packs from files, and extraction writes files: each
// input writes its pack (into memory, see FuzzFolder.h), opens it twice as the
// game does (folder listings, part names, index) and makes, walks and removes
// the extraction folders. That file work, not the input's bytes, bounds this
// target under a thousand inputs a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "resources/CipherCode.h"
#include "tests/frame/files/FuzzGameFolder.h"
#include "tools/packbuilder/PackListing.h"
#include "tools/packbuilder/PackWriter.h"

namespace fs = std::filesystem;

namespace {

// Every path below the folder, so that anything written beside the extraction
// folder shows.
size_t CountBelow(const fs::path& folder) {
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = FuzzRoot();
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 2;
    ++data;
    --size;
    const std::vector<uint8_t> key(std::begin(resources::kCipherCode), std::end(resources::kCipherCode));
    std::vector<uint8_t> file(data, data + size);
    if (mode == 0) file = packbuilder::BaseFileBytes(file, file, key);
    FuzzWriteFile("Packs/List.GPK", file.data(), file.size());
    const std::string pack = root + "/Packs/List.GPK";
    std::string error;
    std::ostringstream listing;
    packbuilder::ListPack(pack, key, listing, &error);

    // The extraction goes two folders deep into a folder of its own.
    const fs::path outer = fs::path(root) / "extract";
    fs::remove_all(outer);
    fs::create_directories(outer / "a" / "out");
    std::vector<std::string> notes;
    packbuilder::ExtractPack(pack, (outer / "a" / "out").string(), key, &error, &notes);
    if (CountBelow(outer) != 2 + CountBelow(outer / "a" / "out")) std::abort();
    fs::remove_all(outer);
    return 0;
}
