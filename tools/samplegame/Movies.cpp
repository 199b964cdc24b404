#include "tools/samplegame/Movies.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/moviewriter/MovieWriter.h"
#include "tools/samplegame/AssetNames.h"
#include "tools/samplegame/GameFiles.h"
#include "tools/samplegame/ScenePictures.h"
#include "tools/samplegame/TextPainter.h"

namespace samplegame {

namespace {

// The movie view and the movie objects copy a movie's frames into an 800 x 452
// picture and show its rows 1 to 450 over the 800 x 450 picture area, so the
// movies are made at that size to fill the area.
constexpr int kW = 800, kH = 452;

// Draws frame i (0-based) of a movie at its size.
using FrameSource = std::function<Canvas(int index)>;

moviewriter::MovieRecipe Recipe(int frames) {
    moviewriter::MovieRecipe recipe;
    recipe.width = kW;
    recipe.height = kH;
    recipe.frames = frames;
    recipe.gop = recipe.fps;
    recipe.quantiser = 5;
    return recipe;
}

bool AddMovie(GameFiles& files, const std::string& name, const moviewriter::MovieRecipe& recipe,
              const FrameSource& frames, std::string* error) {
    std::vector<uint8_t> bytes = moviewriter::EncodeWmv(
        recipe,
        [&](int i, const moviewriter::FramePlanes& planes) {
            const Canvas picture = frames(i);
            moviewriter::PaintRgb(picture.Pixels().data(), picture.Width(), planes);
        },
        error);
    if (bytes.empty()) return false;
    files.AddAt(name + ".wmv", std::move(bytes));
    return true;
}

}  // namespace

bool AddMovies(GameFiles& files, const TextPainter& text, std::string* error) {
    // The logo: the name of the game comes out of the dark under a rising moon.
    const moviewriter::MovieRecipe logo = Recipe(60);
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
    const moviewriter::MovieRecipe harbour = Recipe(96);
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
