// Part files and patch packs from untrusted bytes: a well-formed pack with two
// part files and two patch packs, one of whose files (picked by the first
// byte) is replaced by the rest of the input. The pack is opened with its
// patches, and every entry is looked up (the newest patch first) and read.
//
// Packs are read from files only, so each input writes one (into memory, see
// FuzzFolder.h) and opens the whole set anew: three packs, each with its
// folder listings, its fifteen part names looked for in two folders and its
// index unpacked. That opening, not the input's bytes, bounds this target
// under a thousand inputs a second.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "GameEngine/frame/files/PackTable.h"
#include "tests/frame/files/FuzzGameFolder.h"
#include "tools/fuzzseeds/PackPartsRecipe.h"

namespace {

// The recipe's files as written, to put back after each input.
const std::map<std::string, std::vector<uint8_t>>& Originals() {
    static const std::map<std::string, std::vector<uint8_t>> files = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        std::string error;
        if (!fuzzseeds::WritePackParts(FuzzRoot() + "/Packs/", &error)) std::abort();
        for (const std::string& name : fuzzseeds::PackPartFiles()) {
            std::ifstream in(FuzzRoot() + "/Packs/" + name, std::ios::binary);
            out[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRoot();
    const auto& originals = Originals();
    if (size < 1) return 0;
    const auto& files = fuzzseeds::PackPartFiles();
    const std::string& target = files[data[0] % files.size()];
    FuzzWriteFile("Packs/" + target, data + 1, size - 1);
    if (OpenPatchFile(u"Parts")) {
        for (const std::u16string& name : fuzzseeds::PackPartNames()) {
            IFaceHolder<IFile> file;
            file.Attach(OpenGameFile(name.c_str()));
            if (file) FuzzDrain(file.Get());
        }
    }
    ClosePacks();
    const std::vector<uint8_t>& original = originals.at(target);
    FuzzWriteFile("Packs/" + target, original.data(), original.size());
    return 0;
}
