#include "tools/samplegame/SampleGame.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "GameEngine/frame/files/PackTable.h"
#include "tools/packbuilder/FolderPack.h"

namespace samplegame {
namespace fs = std::filesystem;

namespace {

// The settings files of the "Ini" pack, by entry name. 8-bit text, lines ending
// with a carriage return and a line feed, as the program's own files are.
std::vector<std::pair<std::string, std::string>> IniFiles(const Options& o) {
    return {
        {"DebugInfo.ini", std::string("[LogCreate]=\"") + (o.errorLog ? "1" : "0") + "\"\r\n"},
        {"DX9Graphic.ini",
         "[DisplayWidthSize]=\"800\"\r\n"
         "[DisplayHeightSize]=\"600\"\r\n"
         "[FullWideWidth]=\"1280\"\r\n"
         "[FullWideHeight]=\"720\"\r\n"
         "[WindowModeUseable]=\"1\"\r\n"
         "[WideModeUseable]=\"1\"\r\n"
         "[AutoWindowSetting]=\"0\"\r\n"
         "[AutoDisplaySetting]=\"0\"\r\n"
         "[UseYUVSetting]=\"0\"\r\n"
         "[DisplayMode]=\"2\"\r\n"
         "[DisplayPixelMode]=\"X8R8G8B8\"\r\n"
         "[DisplayPixelMode]=\"R5G6B5\"\r\n"},
        {"DX8Sound.ini",
         "[Channels]=\"2\"\r\n"
         "[SamplePerSec]=\"44100\"\r\n"
         "[BlockAlign]=\"4\"\r\n"
         "[BitsPerSample]=\"16\"\r\n"},
    };
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool WriteSampleGame(const std::string& folder, const Options& options, std::string* error) {
    std::error_code ec;
    fs::path packs = fs::path(folder) / "Packs";
    fs::create_directories(packs, ec);
    if (ec) {
        *error = "cannot create " + packs.string() + ": " + ec.message();
        return false;
    }
    // The pack is built from a staging folder that is removed afterwards.
    fs::path staging = fs::path(folder) / ".samplegame-ini";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        *error = "cannot create " + staging.string() + ": " + ec.message();
        return false;
    }
    bool ok = true;
    for (const auto& [name, text] : IniFiles(options)) {
        if (!WriteFile(staging / name, text)) {
            *error = "cannot write " + (staging / name).string();
            ok = false;
            break;
        }
    }
    if (ok) {
        size_t keyLength = 0;
        const uint8_t* key = LoadCipherCode(&keyLength);
        std::vector<uint8_t> keyBytes(key, key + keyLength);
        ok = packbuilder::BuildPackFromFolder(staging.string(), (packs / "Ini.GPK").string(),
                                              packbuilder::BuildOptions{}, keyBytes, error);
    }
    fs::remove_all(staging, ec);
    return ok;
}

}  // namespace samplegame
