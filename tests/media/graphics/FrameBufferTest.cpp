// Frame buffers: layouts, pitches, alpha helpers.

#include <gtest/gtest.h>

#include <cstring>

#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"

namespace {

// A fresh buffer reports -1 for its sizes and format and holds no bits. Both alpha helpers return
// 0 when there is nothing to work on.
TEST(FrameBufferTest, NewBufferIsEmpty) {
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    EXPECT_EQ(fb->GetWidth(), -1);
    EXPECT_EQ(fb->GetHeight(), -1);
    EXPECT_EQ(fb->GetPitch(), -1);
    EXPECT_EQ(fb->GetFormat(), -1);
    EXPECT_EQ(fb->GetBits(), nullptr);
    EXPECT_EQ(fb->IsBottomUp(), 0);
    EXPECT_EQ(fb->MakeAlphaMask(), 0);
    EXPECT_EQ(fb->AdjustAlpha(1, 0), 0);
}

// The 32-bit formats give a pitch of 101 * 4 = 404. A4R4G4B4 needs 202 bytes, which round up to
// 204. YUY2 and UYVY round the width up to an even 102, and 102 * 2 = 204.
TEST(FrameBufferTest, LayoutsAndPitches) {
    struct Case {
        int32_t id, width, pitch;
    } cases[] = {{kPixelFormatA8R8G8B8, 101, 404},
                 {kPixelFormatX8R8G8B8, 101, 404},
                 {kPixelFormatA4R4G4B4, 101, 204},
                 {kPixelFormatYUY2, 102, 204},
                 {kPixelFormatUYVY, 102, 204}};
    for (const auto& c : cases) {
        IFaceHolder<IFBuffer> fb(new FrameBuffer());
        ASSERT_EQ(fb->Create(101, 10, c.id), 1) << c.id;
        EXPECT_EQ(fb->GetWidth(), c.width);
        EXPECT_EQ(fb->GetHeight(), 10);
        EXPECT_EQ(fb->GetPitch(), c.pitch);
        EXPECT_EQ(fb->GetFormat(), c.id);
        EXPECT_NE(fb->GetBits(), nullptr);
    }
}

TEST(FrameBufferTest, RefusedFormatsAndSizesKeepOrDropContentAsSpecified) {
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(4, 4, kPixelFormatA8R8G8B8), 1);
    void* bits = fb->GetBits();
    // A refused format returns 0 and keeps the old buffer, with the same bits and a width of 4.
    EXPECT_EQ(fb->Create(8, 8, kPixelFormatR5G6B5), 0);
    EXPECT_EQ(fb->GetBits(), bits);
    EXPECT_EQ(fb->GetWidth(), 4);
    // Sizes that cannot be held fail cleanly.
    EXPECT_EQ(fb->Create(-1, 4, kPixelFormatA8R8G8B8), 0);
    EXPECT_EQ(fb->Create(0x7FFFFFFF, 0x7FFFFFFF, kPixelFormatA8R8G8B8), 0);
    EXPECT_EQ(fb->Create(0x7FFFFFFF, 1, kPixelFormatYUY2), 0);
    // After the failed sizes the buffer holds no bits.
    EXPECT_EQ(fb->GetBits(), nullptr);
}

TEST(FrameBufferTest, AlphaMaskAndAdjust) {
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(4, 1, kPixelFormatA8R8G8B8), 1);
    auto* p = static_cast<uint8_t*>(fb->GetBits());
    const uint8_t mask[4] = {0x80, 0x10, 0x20, 0xFF};
    std::memcpy(p, mask, 4);
    // The four bytes 0x80, 0x10, 0x20 and 0xFF turn into 0xFF, 0xFF, 0xFF and 0x80.
    ASSERT_EQ(fb->MakeAlphaMask(), 1);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_EQ(p[3], 0x80);

    const uint8_t alphas[4] = {0, 100, 250, 255};
    for (int subtract = 0; subtract < 2; ++subtract) {
        for (int i = 0; i < 4; ++i) p[i * 4 + 3] = alphas[i];
        // Only the alpha byte of each pixel is checked. Adding 16 turns 100 into 116 and 250 into
        // 255 (clamped). Subtracting 16 turns them into 84 and 234. Alphas of 0 and 255 stay
        // unchanged either way.
        ASSERT_EQ(fb->AdjustAlpha(16, subtract), 1);
        const uint8_t want[2][4] = {{0, 116, 255, 255}, {0, 84, 234, 255}};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i * 4 + 3], want[subtract][i]) << subtract << " " << i;
    }
}

}  // namespace
