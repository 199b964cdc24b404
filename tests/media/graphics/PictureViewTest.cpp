// A picture shown through a whole frame, windowed and headless.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "GameEngine/media/graphics/FrameBuffer.h"
#include "GameEngine/media/graphics/PictureView.h"
#include "tests/media/graphics/GraphicBaseFixture.h"
#include "tests/media/graphics/PictureFixtures.h"
#include "tests/support/MemoryFile.h"

using testsupport::MemoryFile;

namespace {

// Loads a generated 400 x 150 grey PNG into a PictureView, checks how it is fitted to the frame,
// renders one frame through DX9GraphicBase and samples the target. The presented frame is then
// written to a PNG file, read back through ReadFileBytes and a MemoryFile into a FrameBuffer, and
// compared with the target. A simulated device loss and reset follow, then unreadable input and a
// null file. ReadFileBytes returns an empty vector when the file cannot be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
        std::fclose(f);
    }
    return out;
}

TEST_F(GraphicBaseTest, PictureViewFitsThePictureAndTheFrameCanBeWrittenOut) {
    ASSERT_TRUE(Start());
    // A 400 x 150 picture (wider than 4:3): fitted to 800 x 300, centred with bars.
    PngRecipe recipe;
    recipe.width = 400, recipe.height = 150;
    // Every sample is 200, which is 0xC8, so the picture's pixels read back as 0xFFC8C8C8.
    recipe.samples.assign(size_t(400 * 150 * 3), 200);
    IFaceHolder<IFile> file(new MemoryFile(EncodePng(recipe)));
    IFaceHolder<PictureView> view(new PictureView());
    ASSERT_TRUE(view->Load(file.Get()));
    float x, y, w, h;
    view->GetPlacement(&x, &y, &w, &h);
    // The frame is 800 x 600, so a scale of 2 fills the width and gives 300 rows, leaving (600 -
    // 300) / 2 = 150 rows of bar above and below.
    EXPECT_FLOAT_EQ(w, 800);
    EXPECT_FLOAT_EQ(h, 300);
    EXPECT_FLOAT_EQ(y, 150);
    DX9GraphicBase::RegisterModule(view.Get(), 0);
    ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    // The picture covers rows 150 to 449, so rows 149 and 450 are the first bar rows on either
    // side.
    EXPECT_EQ(target.PixelAt(400, 300), 0xFFC8C8C8u);
    EXPECT_EQ(target.PixelAt(0, 150), 0xFFC8C8C8u);
    EXPECT_EQ(target.PixelAt(799, 449), 0xFFC8C8C8u);
    EXPECT_EQ(target.PixelAt(400, 149), 0xFF000000u);
    EXPECT_EQ(target.PixelAt(400, 450), 0xFF000000u);

    // Headless: the presented frame written as PNG reads back as the same frame.
    std::string path = testing::TempDir() + "/picture_view_frame.png";
    ASSERT_TRUE(target.WritePng(path));
    IFaceHolder<IFile> written(new MemoryFile(ReadFileBytes(path)));
    IFaceHolder<IFBuffer> back(new FrameBuffer());
    ASSERT_EQ(back->LoadPNG(written.Get()), 1);
    ASSERT_EQ(back->GetWidth(), 800);
    ASSERT_EQ(back->GetHeight(), 600);
    auto* px = static_cast<uint32_t*>(back->GetBits());
    // A step of 997 samples about 480 pixels spread over the frame; only the target's alpha byte
    // is forced to 0xFF before comparing.
    for (int i = 0; i < 800 * 600; i += 997) ASSERT_EQ(px[i], target.Pixels()[size_t(i)] | 0xFF000000u) << i;
    std::remove(path.c_str());

    // A device reset keeps the picture on screen.
    GfxSimulateDeviceLoss(DX9GraphicBase::GetDevice(), true);
    DX9GraphicBase::RenderFrame();
    GfxSimulateDeviceLoss(DX9GraphicBase::GetDevice(), false);
    DX9GraphicBase::RenderFrame();  // resets
    // The two frames around the loss are not checked; this third frame must succeed and show the
    // picture again.
    ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    EXPECT_EQ(target.PixelAt(400, 300), 0xFFC8C8C8u);
    DX9GraphicBase::UnregisterModule(view.Get());

    // Four bytes that only start like a BMP header.
    IFaceHolder<IFile> junk(new MemoryFile({'B', 'M', 1, 2}));
    IFaceHolder<PictureView> bad(new PictureView());
    EXPECT_FALSE(bad->Load(junk.Get()));
    EXPECT_FALSE(bad->Load(nullptr));
}

}  // namespace
