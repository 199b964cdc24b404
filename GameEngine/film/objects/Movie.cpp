/*
 * Plays a .wmv file as a layer through a loader made by NewLoader. LoadFile chooses a surface path
 * (a render texture filled from a YUV surface) or a texture path, then starts the loader. IsActive
 * and IsFinished drive playback from the script frame. PreRender builds the targets lazily,
 * selects the loader frame for the current frame and copies it in; Render draws the result. A lost
 * device invalidates the targets, and OnResetDevice rebuilds and refills them from the loader.
 */
#include "GameEngine/film/objects/Movie.h"

#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/PixelFormatId.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9RenderTexture.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Surface.h"
#include "GameEngine/media/graphics/DX9Texture.h"

namespace FILMOBJ {
namespace {
constexpr const char16_t* kComponent = u"Movie";
// Movie targets have a spare row above and below the picture.
constexpr int32_t kSpareRows = 2;
}  // namespace

Movie::Movie(uint32_t startFrame, float speedFactor, uint32_t endFrame)
    : objectBase(startFrame, speedFactor, endFrame), m_sprite(new DX9Sprite2D()) {}

Movie::~Movie() {
    // The loader is stopped only if playback got under way; it is released last.
    if (m_loaded && m_playing && m_loader) m_loader->Stop();
    m_voices.Clear();
    m_surface.Reset();
    m_texture.Reset();
    m_renderTexture.Reset();
    m_sprite.Reset();
    m_loader.reset();
}

bool Movie::LoadFile(const char16_t* name) {
    if (!name) return false;
    m_path = std::u16string(name) + u".wmv";
    if (!FILM::IsUsableDataName(m_path, kMaxPath)) {
        FILM::LogOpenFailure(m_path);
        return false;
    }
    m_yuvTexture = DX9GraphicBase::IsYuvTextureSupported();
    // The surface path is taken only when YUV is supported but YUV textures are not; otherwise
    // frames go straight into a texture.
    m_surfacePath = DX9GraphicBase::IsYuvSupported() && !m_yuvTexture ? 1 : 0;
    // The layer size must already be set, since the render texture and later targets take it from
    // m_width and m_height.
    const auto w = static_cast<int32_t>(m_width), h = static_cast<int32_t>(m_height);
    if (m_surfacePath) {
        m_renderTexture.Assign(new DX9RenderTexture());
        m_renderTexture->Create(w, h + kSpareRows, 1);
    }
    m_sprite->Create(1, 1);
    SetPosition(0, 0);
    m_videoFormat = DX9GraphicBase::GetYuvFormat();
    m_loader.reset();
    // Any earlier loader is released first by the reset.
    m_loader = NewLoader(m_path, m_videoFormat);
    // The loader's count: 0 repeats without end, 1 plays once.
    m_loader->SetLoop(m_loop == 0 ? 1 : 0);
    if (!m_loader->Start(false)) {
        FILM::LogOpenFailure(m_path);
        return false;
    }
    m_loaded = true;
    return true;
}

bool Movie::IsActive(uint32_t frame) {
    if (frame < m_startFrame || frame > m_endFrame) return false;
    // Inside the window but not loaded still counts as active, without playing.
    if (!m_loaded) return true;
    if (!m_started) {
        // Stream priority is raised once, on the first active frame.
        m_loader->RaiseStreamPriority();
        m_started = true;
    }
    m_playing = true;
    return true;
}

bool Movie::IsFinished(uint32_t frame) {
    if (m_endFrame <= frame) {
        m_finished = true;
        // The loader is stopped and the trace written only the first time, while playing;
        // m_finished stays set after that.
        if (m_loaded && m_playing) {
            m_loader->Stop();
            m_playing = false;
            FILM::TraceLine(Format(u"%d:Erase_Movie\n", frame));
        }
    }
    return m_finished;
}

bool Movie::Pause(uint32_t frame) {
    if (frame < m_startFrame || !m_loaded || !m_playing) return false;
    // After this, PreRender stops fetching frames, while Render keeps drawing the last uploaded
    // frame.
    m_paused = true;
    return true;
}

bool Movie::Resume(uint32_t) {
    if (!m_paused) return false;
    m_paused = false;
    return true;
}

void Movie::Seek(uint64_t frame) {
    if (!m_playing || !m_loader) return;
    // A frame before the movie's start means its beginning.
    m_loader->Seek(frame > m_startFrame ? static_cast<uint32_t>(frame - m_startFrame) : 0);
}

bool Movie::CreateTargets() {
    const auto w = static_cast<int32_t>(m_width), h = static_cast<int32_t>(m_height) + kSpareRows;
    // The target format follows the video format chosen in LoadFile.
    const auto id = static_cast<int32_t>(PixelFormatIdFromD3D(m_videoFormat));
    if (m_surfacePath) {
        if (!m_surface) m_surface.Assign(new DX9Surface());
        if (!m_surface->Create(w, h, id, 1)) {
            FILM::LogBilingual(u"%s : Failed to render surface.\n", u"%s : サーフェスの確保に失敗しました。\n", kComponent);
            return false;
        }
    } else {
        if (!m_texture) m_texture.Assign(new DX9Texture());
        if (!m_texture->Create(w, h, id, 1)) {
            FILM::LogBilingual(u"%s : Unable to render textures.\n", u"%s : テクスチャの確保に失敗しました。\n", kComponent);
            return false;
        }
    }
    // Set only once the chosen target exists, so PreRender tries again each frame until then.
    m_targetsCreated = 1;
    return true;
}

void Movie::LogLoadImageFailure() {
    FILM::LogBilingual(u"%s : Failed to load image.\n", u"%s : イメージの取得に失敗しました。\n", kComponent);
}

void Movie::Upload(bool ok) {
    // m_frameReady gates Render, so a failed copy hides the movie until a later copy succeeds.
    m_frameReady = ok ? 1 : 0;
    if (!ok) LogLoadImageFailure();
}

int32_t Movie::PreRender() {
    if (!m_playing || m_paused) return 1;
    if (m_loader && m_loader->IsOpenFailed()) {
        // The loader could not open the file (it logged why): nothing to show.
        m_loaded = false;
        m_playing = false;
        return 1;
    }
    if (!m_targetsCreated && !CreateTargets()) return 1;
    if (!m_loader) return 1;
    // The loader frame is the script frame relative to the movie's start. When no frame is
    // available, the last upload stays on screen.
    if (!m_loader->SelectFrame(m_userValue - m_startFrame)) {
        if (!FILM::EngineUsesEnglish()) FILM::LogLine(Format(u"%s : イメージが取得出来る状態ではありません。\n", kComponent));
        return 1;
    }
    Upload(m_surfacePath ? m_loader->CopyFrameToSurface(m_renderTexture.Get(), m_surface.Get())
                         : m_loader->CopyFrameToTexture(m_texture.Get()));
    return 1;
}

int32_t Movie::Render() {
    if (!m_playing || m_finished) return 1;
    // Placed even without a frame, so the sprite follows the layer before the first upload.
    PlaceSprite(m_sprite.Get());
    if (!m_frameReady) return 1;
    FILM::ApplyRenderStates();
    IGfxTexture* texture = nullptr;
    if (m_surfacePath) {
        texture = m_renderTexture->GetD3DTexture();
        m_sprite->SetTexCoords(0, m_renderTexture->GetU(m_source[0]), m_renderTexture->GetV(m_source[1]),
                               m_renderTexture->GetU(m_source[2]), m_renderTexture->GetV(m_source[3]));
    } else {
        texture = m_texture->GetD3DTexture();
        m_sprite->SetTexCoords(0, m_texture->GetU(m_source[0]), m_texture->GetV(m_source[1]),
                               m_texture->GetU(m_source[2]), m_texture->GetV(m_source[3]));
    }
    DrawTextured(m_sprite.Get(), texture);
    return 1;
}

int32_t Movie::OnLostDevice() {
    // The surface path invalidates both the surface and the render texture. Clearing both flags
    // lets PreRender or OnResetDevice rebuild them.
    if (m_targetsCreated) {
        if (m_surfacePath) {
            m_surface->Invalidate();
            m_renderTexture->Invalidate();
        } else {
            m_texture->Invalidate();
        }
        m_frameReady = 0;
        m_targetsCreated = 0;
    }
    return 1;
}

int32_t Movie::OnResetDevice(IGfxDevice*) {
    // A frame still marked ready, or no loader, means there is nothing to restore.
    if (m_frameReady || !m_loader) return 1;
    const auto w = static_cast<int32_t>(m_width), h = static_cast<int32_t>(m_height) + kSpareRows;
    const auto id = static_cast<int32_t>(PixelFormatIdFromD3D(m_videoFormat));
    if (m_surfacePath && m_surface && m_renderTexture) {
        if (!m_surface->Create(w, h, id, 1))
            FILM::LogBilingual(u"%s : Failed to render surface.\n", u"%s : サーフェスの確保に失敗しました。\n", kComponent);
        // Marked made whatever Create returned; only the refill from the loader decides
        // m_frameReady.
        m_targetsCreated = 1;
        if (!m_renderTexture->Restore())
            FILM::LogBilingual(u"%s : Failed to render textures.\n", u"%s : レンダーテクスチャの確保に失敗しました。\n",
                               kComponent);
        if (m_loader->UpdateRenderTexture(m_renderTexture.Get(), m_surface.Get())) m_frameReady = 1;
        else LogLoadImageFailure();
    } else if (!m_surfacePath && m_texture) {
        // The texture path refills straight from the loader and logs nothing on failure.
        m_texture->Create(w, h, id, 1);
        m_targetsCreated = 1;
        if (m_loader->UpdateTexture(m_texture.Get())) m_frameReady = 1;
    }
    return 1;
}

void Movie::AttachVoice(VoiceSound* voice, const char16_t* key, uint32_t startFrame) {
    bool created = false;
    // Voices are only kept here so that CopyVoicesTo can pass them on; Movie does not animate
    // them.
    m_voices.Attach(voice, key, startFrame, &created);
}

void Movie::CopyVoicesTo(FILM::objectBase* target, const char16_t* targetName) { m_voices.CopyTo(target, targetName); }

}  // namespace FILMOBJ
