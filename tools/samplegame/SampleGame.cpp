#include "tools/samplegame/SampleGame.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "GameEngine/frame/files/PackTable.h"
#include "platform/gfx/PresentTarget.h"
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

// The title picture: a night sky fading to the horizon, a pale moon and a band of
// sea, drawn in code so the sample needs no outside file.
bool WriteTitlePicture(const fs::path& path) {
    constexpr int kW = 800, kH = 600;
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint32_t r = 16 + uint32_t(y) * 40 / kH, g = 24 + uint32_t(y) * 70 / kH, b = 56 + uint32_t(y) * 110 / kH;
            if (y > kH * 2 / 3) {  // the sea
                r /= 2;
                g = g * 2 / 3;
                b = b * 3 / 4 + uint32_t((x + y * 3) % 37 < 2 ? 40 : 0);
            }
            const int dx = x - kW * 2 / 3, dy = y - kH / 3;
            if (dx * dx + dy * dy < 70 * 70) r = 236, g = 230, b = 200;  // the moon
            px[size_t(y) * kW + size_t(x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    MemoryPresentTarget target;
    return target.PresentFrame(px.data(), kW, kH, kW * 4) && target.WritePng(path.string());
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Builds <packs>/<name>.GPK from the files that fill() writes into a staging
// folder, which is removed afterwards.
template <class Fill>
bool BuildPack(const fs::path& folder, const fs::path& packs, const std::string& name, Fill fill,
               std::string* error) {
    std::error_code ec;
    fs::path staging = folder / (".samplegame-" + name);
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        *error = "cannot create " + staging.string() + ": " + ec.message();
        return false;
    }
    bool ok = fill(staging, error);
    if (ok) {
        size_t keyLength = 0;
        const uint8_t* key = LoadCipherCode(&keyLength);
        std::vector<uint8_t> keyBytes(key, key + keyLength);
        ok = packbuilder::BuildPackFromFolder(staging.string(), (packs / (name + ".GPK")).string(),
                                              packbuilder::BuildOptions{}, keyBytes, error);
    }
    fs::remove_all(staging, ec);
    return ok;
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
    auto ini = [&](const fs::path& staging, std::string* err) {
        for (const auto& [name, text] : IniFiles(options)) {
            if (!WriteFile(staging / name, text)) {
                *err = "cannot write " + (staging / name).string();
                return false;
            }
        }
        return true;
    };
    auto system = [&](const fs::path& staging, std::string* err) {
        if (WriteTitlePicture(staging / "Title.png")) return true;
        *err = "cannot write " + (staging / "Title.png").string();
        return false;
    };
    return BuildPack(folder, packs, "Ini", ini, error) && BuildPack(folder, packs, "System", system, error);
}

}  // namespace samplegame
