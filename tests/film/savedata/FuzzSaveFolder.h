#pragma once
// Set-up shared by the save fuzz targets: a private program folder (in memory
// where the system allows) with a "Save" folder (rooted save paths such as
// "/Save/flags.dat" name files in it), messages and trace lines silenced, and
// small file helpers.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameEngine/frame/system/Paths.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/support/FuzzFolder.h"

namespace fuzzsave {

class QuietBoxes : public IMessageBoxSink {
public:
    int Show(std::u16string_view, std::u16string_view, uint32_t) override { return kIdOk; }
};

// The program folder, made once per run.
inline const std::string& Root() {
    static const std::string root = [] {
        const std::string dir = mltest::MakeFuzzFolder("ml_fuzz_save");
        std::filesystem::create_directories(dir + "/Save");
        static QuietBoxes boxes;
        SetMessageBoxSink(&boxes);
        SetDebugSink([](std::u16string_view) {});
        SetModuleDirectory(Utf8ToWide(dir));
        return dir;
    }();
    return root;
}

// A file of the "Save" folder by its name there.
inline std::string SavePath(const std::string& name) { return Root() + "/Save/" + name; }

inline void WriteSaveFile(const std::string& name, const uint8_t* data, size_t size) {
    mltest::WriteFuzzFile(SavePath(name), data, size);
}

// False when the file does not exist.
inline bool ReadSaveFile(const std::string& name, std::vector<uint8_t>* bytes) {
    std::ifstream f(SavePath(name), std::ios::binary);
    if (!f) return false;
    bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Empties the "Save" folder for the next input.
inline void ClearSaveFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Root() + "/Save", ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace fuzzsave
