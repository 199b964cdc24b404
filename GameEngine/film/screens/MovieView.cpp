/*
 * Plays a movie through a loader and draws its current frame over the picture area. Load builds
 * the sprite, the loader and, on the surface path, a render texture. Each PreRender selects the
 * frame for the view time and copies it into a texture, or through a YUV surface into the render
 * texture; Render then draws that copy. The copy targets are made lazily by MakeDeviceObjects,
 * dropped on device loss and remade on reset, while Unload releases everything.
 */
#include "GameEngine/film/screens/MovieView.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/PixelFormatId.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/objects/TickRate.h"
#include "GameEngine/film/screens/PictureArea.h"
#include "GameEngine/frame/input/InputMouse.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9RenderTexture.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Surface.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/movie/wmvLoader.h"
#include "platform/core/Format.h"

namespace MENU {

namespace {
const std::u16string kComponent = u"MovieView";
}

MovieView::MovieView() = default;

MovieView::~MovieView() { Unload(); }

void MovieView::Layout() {
    PictureArea area = ComputePictureArea();
    m_yOffset = area.yOffset;
    m_width = area.width;
    m_height = area.height;
}

int MovieView::Load(const std::u16string& path, int loop) {
    // Unloading first lets Load run again on a loaded view without keeping the previous loader or
    // graphic objects.
    Unload();
    Layout();
    m_yuvTextureSupported = DX9GraphicBase::IsYuvTextureSupported();
    // The surface path is taken only where YUV surfaces work but YUV textures do not; otherwise
    // frames go straight into a texture.
    m_useYuvSurface = DX9GraphicBase::IsYuvSupported() && !m_yuvTextureSupported ? 1 : 0;
    if (m_useYuvSurface) {
        m_renderTexture.Assign(new DX9RenderTexture());
        // Made here rather than in MakeDeviceObjects: on device loss it is invalidated and later
        // restored, not released.
        m_renderTexture->Create(kFrameWidth, kFrameHeight, 1);
    }
    m_sprite.Assign(new DX9Sprite2D());
    m_sprite->Create(1, 1);
    m_yuvFormat = static_cast<uint32_t>(DX9GraphicBase::GetYuvFormat());
    m_loader = std::make_unique<wmvLoader>(path, m_yuvFormat);
    m_loader->SetLoop(loop == 0 ? 1 : 0);
    // The loader opens the movie on its thread; the length is known once it has.
    if (!m_loader->Start(false) || (m_loader->GetDuration(), m_loader->IsOpenFailed())) {
        FILM::LogOpenFailure(path);  // the loader named it already: not twice
        Unload();
        return 0;
    }
    m_loader->RaiseStreamPriority();
    m_viewTime = 0;
    m_loaded = 1;
    return 1;
}

int MovieView::Unload() {
    // Reports whether a movie was loaded before this call, so a second Unload returns 0.
    const int was = m_loaded;
    if (m_loader) {
        m_loader->Stop();
        m_loader.reset();
    }
    m_texture.Reset();
    m_renderTexture.Reset();
    m_yuvSurface.Reset();
    m_sprite.Reset();
    m_loaded = 0;
    m_frameShown = 0;
    m_deviceObjectsMade = 0;
    return was ? 1 : 0;
}

int MovieView::IsAtEnd(uint32_t frames) {
    if (!m_loader) return 1;
    const int64_t duration = m_loader->GetDuration();
    // Frames = duration times tick rate divided by 10,000,000. Example: 50,000,000 at a rate of 60
    // gives 300, so IsAtEnd(300) returns 1. Multiplying first keeps the fraction; without a loader
    // the movie counts as ended.
    const int64_t length = duration * int64_t(FILM::GetTickRate()) / 10000000;
    return length <= int64_t(frames) ? 1 : 0;
}

void MovieView::ReadClicks() {
    // Buttons 0 and 1 are sampled here, and NoClick answers from this snapshot.
    m_clickLeft = InputMouse::GetClick(0);
    m_clickRight = InputMouse::GetClick(1);
}

bool MovieView::MakeDeviceObjects() {
    // The surface or texture takes the pixel format of the YUV format the loader was created with.
    const auto id = static_cast<int32_t>(PixelFormatIdFromD3D(static_cast<GfxFormat>(m_yuvFormat)));
    if (m_useYuvSurface) {
        // Only a missing object is created, so an existing one is kept.
        if (!m_yuvSurface) {
            IFaceHolder<ISurface> surface(new DX9Surface());
            if (!surface->Create(kFrameWidth, kFrameHeight, id, 1)) {
                FILM::LogBilingual(u"%s : Failed to render surface.\n", u"%s : サーフェスの確保に失敗しました。\n",
                                   kComponent);
                // m_deviceObjectsMade stays 0, so the next PreRender tries again.
                return false;
            }
            m_yuvSurface = surface;
        }
    } else if (!m_texture) {
        IFaceHolder<ITexture> texture(new DX9Texture());
        if (!texture->Create(kFrameWidth, kFrameHeight, id, 1)) {
            FILM::LogBilingual(u"%s : Unable to render textures.\n", u"%s : テクスチャの確保に失敗しました。\n",
                               kComponent);
            return false;
        }
        m_texture = texture;
    }
    m_deviceObjectsMade = 1;
    return true;
}

int32_t MovieView::PreRender() {
    // The early exits return 1 and leave m_frameShown as it was.
    if (!m_loaded || !m_loader) return 1;
    if (!m_deviceObjectsMade && !MakeDeviceObjects()) return 1;
    // When SelectFrame fails, the message is written only if the loader has no current frame at
    // all and the engine is not in English.
    if (!m_loader->SelectFrame(m_viewTime)) {
        if (!m_loader->HasCurrentFrame() && !FILM::EngineUsesEnglish())
            FILM::LogLine(Format(u"%s : イメージが取得出来る状態ではありません。\n", kComponent));
        return 1;
    }
    const bool ok = m_useYuvSurface ? m_loader->CopyFrameToSurface(m_renderTexture.Get(), m_yuvSurface.Get())
                                    : m_loader->CopyFrameToTexture(m_texture.Get());
    // Render draws only after a successful copy.
    m_frameShown = ok ? 1 : 0;
    if (!ok)
        FILM::LogBilingual(u"%s : Failed to load image.\n", u"%s : イメージの取得に失敗しました。\n", kComponent);
    return 1;
}

int32_t MovieView::Render() {
    if (!m_loaded || !m_frameShown || !m_sprite) return 1;
    IGfxDevice* device = DX9GraphicBase::GetDevice();
    if (!device) return 1;
    IGfxTexture* tex = nullptr;
    if (m_useYuvSurface && m_renderTexture) {
        tex = m_renderTexture->GetD3DTexture();
        // Columns 0 to 800 and rows 1 to 451 of the 800 x 452 copy are mapped onto the sprite.
        m_sprite->SetTexCoords(0, m_renderTexture->GetU(0), m_renderTexture->GetV(1), m_renderTexture->GetU(800),
                               m_renderTexture->GetV(451));
    } else if (m_texture) {
        tex = m_texture->GetD3DTexture();
        m_sprite->SetTexCoords(0, m_texture->GetU(0), m_texture->GetV(1), m_texture->GetU(800),
                               m_texture->GetV(451));
    }
    if (!tex) return 1;
    ApplySheetStates(device, tex);
    // A white vertex colour makes the modulate stage leave the frame's colours and alpha
    // unchanged.
    m_sprite->SetColor(0xFFFFFFFFu);
    m_sprite->SetRect(-0.5f, m_yOffset - 0.5f, m_width, m_height, 1.0f);
    m_sprite->Draw();
    // Unbinding leaves no movie texture on stage 0 for whatever draws next.
    device->SetTexture(0, nullptr);
    tex->Release();
    return 1;
}

int32_t MovieView::OnLostDevice() {
    // On the surface path the render texture is kept but invalidated. The surface or texture is
    // released, and the flags are cleared so PreRender remakes it.
    if (m_useYuvSurface) {
        if (m_renderTexture) m_renderTexture->Invalidate();
        m_yuvSurface.Reset();
    } else {
        m_texture.Reset();
    }
    m_frameShown = 0;
    m_deviceObjectsMade = 0;
    return 1;
}

int32_t MovieView::OnResetDevice(IGfxDevice*) {
    if (!m_loaded) return 1;
    if (m_useYuvSurface && m_renderTexture && !m_renderTexture->Restore())
        FILM::LogBilingual(u"%s : Failed to render textures.\n", u"%s : レンダーテクスチャの確保に失敗しました。\n",
                           kComponent);
    // The loader's update calls refill the remade objects, and their result decides whether Render
    // draws.
    if (MakeDeviceObjects() && m_loader) {
        const bool ok = m_useYuvSurface ? m_loader->UpdateRenderTexture(m_renderTexture.Get(), m_yuvSurface.Get())
                                        : m_loader->UpdateTexture(m_texture.Get());
        m_frameShown = ok ? 1 : 0;
    }
    // The picture area depends on the current display type and full-screen state, so it is
    // computed again.
    Layout();
    return 1;
}

}  // namespace MENU
