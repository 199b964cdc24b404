// Pack indexes and whole pack files from untrusted bytes. The first byte picks
// the level: 0 the unpacked index, 1 the unpacked index inside a well-formed
// pack (so the fuzzer reaches the entries past the key and zlib), 2 the whole
// base file as it lies on disk.
//
// Packs are read from files only, so levels 1 and 2 write one (into memory, see
// FuzzFolder.h) and open it as the game does: folder listings, its fifteen
// part names looked for in two folders, the index unpacked, then up to 16
// entries opened. That opening bounds this target near a thousand inputs a
// second; level 0 runs far faster.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameEngine/frame/files/FileHeaderRecord.h"
#include "GameEngine/frame/files/FileReader.h"
#include "GameEngine/frame/files/PackIndexFormat.h"
#include "GameEngine/frame/files/UsuallyFile.h"
#include "GameEngine/frame/system/Exception.h"
#include "resources/CipherCode.h"
#include "tests/frame/files/FuzzGameFolder.h"

namespace {

void OpenAndReadPack() {
    if (!OpenPatchFile(u"Fuzz")) return;
    int shown = 0;
    for (const auto& e : FindPackSet(u"Fuzz")->GetBase().GetEntries()) {
        if (++shown > 16) break;
        if (e.GetPartPath().empty()) continue;
        IFaceHolder<UsuallyFile> file;
        file.Assign(new UsuallyFile(std::make_unique<FileReader>(e)));
        if (file->Open()) FuzzDrain(file.Get());
    }
    IFaceHolder<IFile> byName;
    byName.Attach(OpenGameFile(u"fuzz/a"));
    if (byName) FuzzDrain(byName.Get());
    ClosePacks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRoot();
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        size_t pos = 0;
        PACKFILE::IndexEntry e;
        for (;;) {
            PACKFILE::EntryRead read = PACKFILE::DecodeIndexEntry(data, size, pos, &e);
            if (read == PACKFILE::EntryRead::End || read == PACKFILE::EntryRead::Cut) break;
            if (read == PACKFILE::EntryRead::Entry) PACKFILE::FileIndex index(e);
        }
        return 0;
    }
    std::vector<uint8_t> file;
    if (mode == 1) {
        // The input is both the data area and the unpacked index.
        std::vector<uint8_t> index(data, data + size);
        std::vector<uint8_t> blob = PACKFILE::PackIndexBlob(index, resources::kCipherCode, 16);
        file.assign(data, data + size);
        file.insert(file.end(), blob.begin(), blob.end());
        uint8_t rec[FileHeaderRecord::kSize];
        FileHeaderRecord{kFourCCPidx, uint32_t(blob.size())}.Serialize(rec);
        file.insert(file.end(), rec, rec + sizeof rec);
        FileHeaderRecord::PackTrailer().Serialize(rec);
        file.insert(file.end(), rec, rec + sizeof rec);
    } else {
        file.assign(data, data + size);
    }
    FuzzWriteFile("Packs/Fuzz.GPK", file.data(), file.size());
    OpenAndReadPack();
    return 0;
}
