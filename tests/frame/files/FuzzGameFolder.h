#pragma once
// Set-up shared by the fuzz targets: a private program folder (in memory where
// the system allows) with a "Packs" folder, the file system pointed at it, and
// trace lines silenced.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameEngine/frame/files/GameFile.h"
#include "GameEngine/frame/files/PackGroup.h"
#include "GameEngine/frame/files/PackTable.h"
#include "GameEngine/frame/system/Paths.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/support/FuzzFolder.h"

inline const std::string& FuzzRoot() {
    static const std::string root = [] {
        const std::string dir = mltest::MakeFuzzFolder("ml_fuzz_files");
        std::filesystem::create_directories(dir + "/Packs");
        SetDebugSink([](std::u16string_view) {});
        SetModuleDirectory(Utf8ToWide(dir));
        ConfigureFileSystem({u".GPK", Utf8ToWide(dir + "/Packs/"), u"", false});
        size_t n = 0;
        const uint8_t* key = LoadCipherCode(&n);
        PackGroup::SetIndexKey(key, n);
        return dir;
    }();
    return root;
}

inline void FuzzWriteFile(const std::string& relative, const uint8_t* data, size_t size) {
    mltest::WriteFuzzFile(FuzzRoot() + "/" + relative, data, size);
}

// Reads the whole file in chunks, with a seek back, as readers do.
inline void FuzzDrain(IFile* f) {
    uint8_t buf[4096];
    uint64_t total = 0;
    while (uint32_t n = f->Read(buf, sizeof buf)) {
        total += n;
        if (total > (8u << 20)) break;
    }
    f->Seek(total / 2);
    f->Read(buf, sizeof buf);
}
