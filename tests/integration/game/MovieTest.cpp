// A movie that a script plays, shown the way the display takes it: where
// movies decode into YUV pictures and the display has no YUV textures, each
// frame goes into a YUV surface that is stretched into the movie's render
// texture. The screen follows the movie frame by frame, as it does on the
// path of plain textures.

#include <gtest/gtest.h>

#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "tests/integration/support/PlayTest.h"

namespace integration {
namespace {

using MovieTest = PlayTest;

TEST_F(MovieTest, EachBandOfAMovieShowsInTurnOnEitherPath) {
    for (const bool yuv : {true, false}) {
        SCOPED_TRACE(yuv ? "through a YUV surface" : "through a texture");
        GamePlan plan;
        plan.bandsMovie = true;
        plan.yuvVideo = yuv;
        // The movie from the second second, after the opening fade.
        plan.scripts = {{plan.startScript,
                         SceneScript(kSceneA, 20, Command("PlayMovie", {Timecode(2), kBandsMovie, "0", Timecode(4)}))}};
        ASSERT_TRUE(StartProgram(plan));
        EXPECT_EQ(DX9GraphicBase::IsYuvSupported() && !DX9GraphicBase::IsYuvTextureSupported(), yuv)
            << "the path taken";
        ASSERT_TRUE(NewGameFromTitle());
        ASSERT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); })) << Describe();
        // The movie starts a second after the fade; each band lasts half a second.
        for (int band = 0; band < 4; ++band)
            EXPECT_TRUE(run.RunUntil([&] { return Shows(kBandColours[band]); }, band == 0 ? 2000 : 1000))
                << "band " << band << ", " << Describe();
        EXPECT_TRUE(run.RunUntil([&] { return Shows(colour::kSceneA); }, 1000)) << "after the movie, " << Describe();
        if (HasFailure()) return;
        run.Finish();
    }
}

}  // namespace
}  // namespace integration
