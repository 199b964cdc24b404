// Vertex arrays, sprites, and a sprite drawn through a whole frame.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "GameEngine/media/graphics/DX9FVF.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"
#include "common/IFaceHolder.h"
#include "tests/media/graphics/GraphicBaseFixture.h"

namespace {

TEST(VertexArrayTest, LayoutsOfFormatCodes) {
    struct Case {
        uint32_t fvf;
        bool ok;
        int stride, diffuse, specular, set0, set1;
    } cases[] = {
        {kGfxFvfXyzRhw | kGfxFvfDiffuse | (1u << 8), true, 28, 16, 0, 20, -1},
        {kGfxFvfXyz | kGfxFvfSpecular, true, 16, 0, 12, -1, -1},
        {kGfxFvfXyzRhw | kGfxFvfDiffuse | kGfxFvfSpecular | (2u << 8) | GfxFvfTexCoordSize1(1), true, 36, 16, 20, 24, 32},
        {kGfxFvfXyz | kGfxFvfNormal, false, 0, 0, 0, 0, 0},
        {kGfxFvfXyzB1, false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fvf);
        IFaceHolder<DX9FVF> v(new DX9FVF());
        ASSERT_EQ(v->Create(c.fvf, 4), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(v->GetStride(), c.stride);
        EXPECT_EQ(v->GetDiffuseOffset(), c.diffuse);
        EXPECT_EQ(v->GetSpecularOffset(), c.specular);
        EXPECT_EQ(v->GetTexCoordOffset(0), c.set0);
        EXPECT_EQ(v->GetTexCoordOffset(1), c.set1);
        // Setting a diffuse colour succeeds only for layouts that have one; an offset of 0 marks
        // the layouts without it.
        EXPECT_EQ(v->SetDiffuse(0, 1), c.diffuse != 0);
        // Index 4 is one past the last of the 4 vertices.
        EXPECT_FALSE(v->SetPosition(4, 0, 0, 0));
    }
    IFaceHolder<DX9FVF> v(new DX9FVF());
    ASSERT_TRUE(v->Create(kGfxFvfXyzRhw | (2u << 8) | GfxFvfTexCoordSize1(1), 2));
    EXPECT_TRUE(v->SetTexCoord2(1, 0, 1, 2));
    // Set 1 was declared with one component, so a two-component write is refused, and there is no
    // set 2.
    EXPECT_FALSE(v->SetTexCoord2(1, 1, 1, 2)) << "one-component set";
    EXPECT_FALSE(v->SetTexCoord2(1, 2, 1, 2));
}

TEST(SpriteTest, VerticesColoursAndCoordinateSets) {
    IFaceHolder<DX9Sprite2D> s(new DX9Sprite2D());
    EXPECT_EQ(s->SetRect(0, 0, 1, 1, 0), 0) << "before Create";
    EXPECT_EQ(s->Create(0, 8), 0);
    ASSERT_EQ(s->Create(0, 7), 1);
    EXPECT_EQ(s->SetColor(0xFFFFFFFF), 0) << "no colour";
    ASSERT_EQ(s->Create(1, 1), 1);
    ASSERT_EQ(s->SetRect(10, 20, 100, 50, 0), 1);
    // SetRect takes x, y, width and height, so 100 x 50 at (10, 20) gives corners 10 and 110
    // across and 20 and 70 down, in the order top-left, top-right, bottom-left, bottom-right.
    const float want[4][2] = {{10, 20}, {110, 20}, {10, 70}, {110, 70}};
    DX9FVF* v = s->Vertices();
    for (int i = 0; i < 4; ++i) {
        float xyzw[4];
        std::memcpy(xyzw, v->GetData() + i * v->GetStride(), 16);
        EXPECT_EQ(xyzw[0], want[i][0]);
        EXPECT_EQ(xyzw[1], want[i][1]);
        EXPECT_EQ(xyzw[3], 1.0f);
    }
    EXPECT_EQ(s->SetTexCoords(1, 0, 0, 1, 1), 0);
    ASSERT_EQ(s->SetTexRect(0, 0.25f, 0.5f, 0.5f, 0.25f), 1);
    float uv[2];
    std::memcpy(uv, v->GetData() + 3 * v->GetStride() + v->GetTexCoordOffset(0), 8);
    // Vertex 3, the bottom-right corner, gets u = 0.25 + 0.5 and v = 0.5 + 0.25, both 0.75.
    EXPECT_EQ(uv[0], 0.75f);
    EXPECT_EQ(uv[1], 0.75f);
}

// Draws a texture with a sprite at (x - 0.5, y - 0.5) inside a frame.
class PictureModule final : public InterfaceBase<DXGraphicModule> {
public:
    PictureModule(ITexture* tex, ISprite* sprite) : m_tex(tex), m_sprite(sprite) {}
    int32_t OnLostDevice() override { return 1; }
    int32_t OnResetDevice(IGfxDevice*) override { return 1; }
    int32_t PreRender() override { return 1; }
    // Blends by source alpha and modulates with linear filtering; GetD3DTexture hands out a
    // reference, which is released after the draw.
    int32_t Render() override {
        IGfxDevice* d = DX9GraphicBase::GetDevice();
        d->SetRenderState(kGfxRsAlphaBlendEnable, 1);
        d->SetRenderState(kGfxRsSrcBlend, kGfxBlendSrcAlpha);
        d->SetRenderState(kGfxRsDestBlend, kGfxBlendInvSrcAlpha);
        d->SetSamplerState(0, kGfxSampMagFilter, kGfxTexfLinear);
        d->SetSamplerState(0, kGfxSampMinFilter, kGfxTexfLinear);
        d->SetTextureStageState(0, kGfxTssColorOp, kGfxTopModulate);
        d->SetTextureStageState(0, kGfxTssAlphaOp, kGfxTopModulate);
        IGfxTexture* t = m_tex->GetD3DTexture();
        d->SetTexture(0, t);
        int32_t r = m_sprite->Draw();
        d->SetTexture(0, nullptr);
        t->Release();
        return r;
    }
    int32_t PostRender() override { return 1; }

private:
    ITexture* m_tex;
    ISprite* m_sprite;
};

TEST_F(GraphicBaseTest, SpriteDrawsPictureOneToOneInAFrame) {
    ASSERT_TRUE(Start());
    IFaceHolder<IFBuffer> fb(new FrameBuffer());
    ASSERT_EQ(fb->Create(37, 21, kPixelFormatX8R8G8B8), 1);
    std::mt19937 rng(11);
    auto* bits = static_cast<uint32_t*>(fb->GetBits());
    for (int i = 0; i < 37 * 21; ++i) bits[i] = rng();
    IFaceHolder<ITexture> tex(new DX9Texture());
    ASSERT_EQ(tex->CreateFromFrameBuffer(fb.Get(), 1), 1);
    IFaceHolder<ISprite> sprite(new DX9Sprite2D());
    ASSERT_EQ(sprite->Create(0, 1), 1);
    // The half-pixel shift puts each texel centre on a pixel centre, so linear filtering
    // reproduces every texel exactly.
    sprite->SetRect(100 - 0.5f, 50 - 0.5f, 37, 21, 1.0f);
    sprite->SetTexRect(0, 0, 0, tex->GetU(37), tex->GetV(21));
    IFaceHolder<PictureModule> m(new PictureModule(tex.Get(), sprite.Get()));
    DX9GraphicBase::RegisterModule(m.Get(), 1000);
    ASSERT_EQ(DX9GraphicBase::RenderFrame(), 1);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(target.PixelAt(100 + x, 50 + y), bits[y * 37 + x] | 0xFF000000u) << x << "," << y;
    // Columns 99 and 137 lie just outside the 37 columns 100 to 136.
    EXPECT_EQ(target.PixelAt(99, 50), 0xFF000000u);
    EXPECT_EQ(target.PixelAt(137, 50), 0xFF000000u);
    DX9GraphicBase::UnregisterModule(m.Get());
}

}  // namespace
