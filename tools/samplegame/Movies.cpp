#include "tools/samplegame/Movies.h"

#include <algorithm>
#include <cmath>

#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/MovieWriter.h"
#include "tools/samplegame/ScenePictures.h"
#include "tools/samplegame/TextPainter.h"

namespace samplegame {

namespace {

constexpr int kW = 640, kH = 360;

bool AddMovie(GameFiles& files, const std::string& name, const MovieRecipe& recipe, const FrameSource& frames,
              std::string* error) {
    std::vector<uint8_t> bytes = EncodeWmv(recipe, frames, error);
    if (bytes.empty()) return false;
    const size_t slash = name.find('/');
    files.Add(name.substr(0, slash), name.substr(slash + 1) + ".wmv", std::move(bytes));
    return true;
}

}  // namespace

bool AddMovies(GameFiles& files, const TextPainter& text, std::string* error) {
    // The logo: the name of the game comes out of the dark under a rising moon.
    MovieRecipe logo;
    logo.width = kW;
    logo.height = kH;
    logo.frames = 60;
    const Canvas night = DrawTitleBackground(kW, kH, 0.84, 0.22);
    auto logoFrame = [&](int i) {
        Canvas c = night;
        const int fadeIn = std::min(255, i * 255 / 18), fadeOut = i > 48 ? (i - 48) * 255 / 12 : 0;
        c.FillRect(0, 0, kW, kH, static_cast<uint32_t>(255 - fadeIn) << 24);
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(i * 255 / 30, 0, 255));
        text.DrawShadowed(c, 0, kH / 2 - 40, kW, 80, "Meridalune", 56, (alpha << 24) | 0xF4F0E0u);
        c.FillRect(0, 0, kW, kH, static_cast<uint32_t>(std::min(255, fadeOut)) << 24);
        return c;
    };
    if (!AddMovie(files, kLogoMovie, logo, logoFrame, error)) return false;

    // The harbour: the camera drifts along the pier while the lighthouse beam turns.
    MovieRecipe harbour;
    harbour.width = kW;
    harbour.height = kH;
    harbour.frames = 96;
    const Canvas wide = DrawScene(3, 2, kW + 96, kH);
    auto harbourFrame = [&](int i) {
        Canvas c(kW, kH, 0xFF000000u);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) c.Put(x, y, wide.At(x + i, y));
        const double angle = i * 0.08;
        const int bx = kW / 2 + static_cast<int>(std::cos(angle) * kW), by = kH / 4 + static_cast<int>(std::sin(angle) * kH / 6);
        c.Triangle(kW / 10, kH / 4, bx, by - kH / 12, bx, by + kH / 12, 0x38FFF4C0u);
        for (int k = 0; k < 30; ++k) {  // moving glints on the water
            const int x = (k * 97 + i * 5) % kW, y = kH * 60 / 100 + (k * 41) % (kH * 38 / 100);
            c.FillRect(x, y, 8, 1, 0x80FFFFFFu);
        }
        return c;
    };
    return AddMovie(files, kStoryMovie, harbour, harbourFrame, error);
}

}  // namespace samplegame
