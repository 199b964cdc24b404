/*
 * Holds one full-screen picture layer whose PNG is decoded on the object's own thread and turned
 * into a texture on the engine thread. LoadFile records the name, sets m_startEvent and starts
 * Run, which decodes into m_frameBuffer under m_pictureLock and then sets m_loadedEvent or
 * m_failedEvent. PreRender builds the texture lazily, and again after a lost device, then steps
 * the mouths; Render draws the sprite. SelectVoice loads the mouth frames of a key, AttachVoice
 * scans their region, and MouthStep copies frames into the buffer and updates the texture.
 */
#include "GameEngine/film/objects/ImageChar.h"

#include "GameEngine/film/objects/MouthFrames.h"
#include "GameEngine/film/objects/ObjectServices.h"
#include "GameEngine/film/objects/RenderStates.h"
#include "GameEngine/film/objects/TickRate.h"
#include "GameEngine/film/objects/VoiceSound.h"
#include "GameEngine/frame/files/StreamFile.h"
#include "GameEngine/media/graphics/DX9GraphicBase.h"
#include "GameEngine/media/graphics/DX9Sprite2D.h"
#include "GameEngine/media/graphics/DX9Texture.h"
#include "GameEngine/media/graphics/FrameBuffer.h"

namespace FILMOBJ {
namespace {

// Read-ahead size handed to OpenStreamFile for each picture and mouth file.
constexpr uint32_t kPictureReadAhead = 0x40000;
// Pictures are 800 x 452 pixels: the 800 x 450 picture with a spare row above and below.
constexpr float kLayerWidth = 800.0f;
// The source rect starts at row 1 to skip the spare top row, so rows 1 to 450 of an 800 x 452
// picture are shown.
constexpr float kLayerHeight = 450.0f;
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 452;
// Mouth frames change on every third frame; no mouths at speed 12 and above.
constexpr uint32_t kMouthFramePeriod = 3;
constexpr float kMouthSpeedLimit = 12.0f;
// Mouth files are name + key + suffix + ".png", frame A first; e.g. name "bg01" with key "x" gives
// "bg01x.A.png".
constexpr const char16_t* kMouthSuffixes[3] = {u".A", u".B", u".C"};

// Every picture and mouth path is checked against ImageChar::kMaxPath before a file is opened.
bool IsUsablePath(const std::u16string& path) { return FILM::IsUsableDataName(path, ImageChar::kMaxPath); }

// Shared by all ImageChar objects: LoadFile raises it before starting the thread, and it drops
// when Run returns, or at once if Start fails.
std::atomic<uint32_t> g_loadsUnderWay{0};

}  // namespace

ImageChar::ImageChar(uint32_t startFrame, float speedFactor, uint32_t endFrame)
    : objectBase(startFrame, speedFactor, endFrame),
      m_frameBuffer(new FrameBuffer()),
      m_texture(new DX9Texture()),
      m_sprite(new DX9Sprite2D()) {}

ImageChar::~ImageChar() {
    // A loader that never got its start still runs through and ends.
    m_startEvent.Set();
    // Joined before the buffers are reset, so the loader never writes into a released frame
    // buffer.
    Join();
    m_voices.Clear();
    m_mouthParts.clear();
    m_failedKeys.clear();
    m_frameBuffer.Reset();
    m_texture.Reset();
    m_sprite.Reset();
}

bool ImageChar::LoadFile(const char16_t* name) {
    if (!name) return false;
    m_name = name;
    // Set before Start, so Run's wait on m_startEvent passes at once.
    m_startEvent.Set();
    ++g_loadsUnderWay;
    // Still returns true when the thread fails to start; only the counter is undone.
    if (!Start()) --g_loadsUnderWay;
    return true;
}

uint32_t ImageChar::LoadsUnderWay() { return g_loadsUnderWay.load(); }

bool ImageChar::WaitLoaded(uint32_t timeoutMs) {
    Waitable* events[2] = {&m_loadedEvent, &m_failedEvent};
    // Returns once either event is set or the timeout ends. The result comes from m_loaded, so a
    // timeout during decoding reads false.
    WaitForObjects(events, 2, timeoutMs);
    return m_loaded.load();
}

uint32_t ImageChar::Run() {
    // Scope guard: every return below undoes the increment made by LoadFile.
    struct Ended {
        ~Ended() { --g_loadsUnderWay; }
    } ended;
    if (m_loaded) return 0;
    m_startEvent.Wait();
    const std::u16string path = m_name + u".png";
    // Held for the whole decode, so MakeTexture and mouth copies never see a half-written frame
    // buffer.
    CriticalSectionLock lock(m_pictureLock);
    IFaceHolder<IStreamFile> file;
    if (IsUsablePath(path)) file.Attach(OpenStreamFile(path.c_str(), kPictureReadAhead));
    if (!file) {
        FILM::LogOpenFailure(path);
        m_failedEvent.Set();
        return 1;
    }
    if (!m_frameBuffer->LoadPNG(file.Get())) {
        FILM::LogBilingual(u" Unable to generate frame buffer.\n", u"フレームバッファの作成に失敗しました。\n");
        m_failedEvent.Set();
        return 1;
    }
    file.Reset();
    m_sprite->Create(1, 1);
    // m_loaded is set before the event, so a WaitLoaded woken by m_loadedEvent reads true.
    m_loaded = true;
    m_loadedEvent.Set();
    return 0;
}

bool ImageChar::IsActive(uint32_t frame) {
    CriticalSectionLock lock(m_stateLock);
    return m_startFrame <= frame && frame <= m_endFrame && m_loaded;
}

bool ImageChar::IsFinished(uint32_t frame) {
    // Latches: the first call at or after the end frame joins the loader and writes the trace;
    // later calls just return true.
    if (!m_finished && m_endFrame <= frame) {
        m_finished = true;
        Join();
        FILM::TraceLine(Format(u"%d:Erase_Chararctor\n", frame));
    }
    return m_finished;
}

void ImageChar::SetZoom(float zoom) {
    SetSize(kLayerWidth, kLayerHeight);
    SetSourceRect(0, 1, kLayerWidth, kLayerHeight + 1);
    m_zoom = zoom;
}

void ImageChar::SetZoomCenter(float width, float height) {
    const float dx = m_width - width;
    const float dy = m_height - height;
    // Lift the picture so that its bottom edge stays at or below the layer's bottom.
    const float bottom = m_corners[0].y + m_height - dy / 2;
    // E.g. m_height 450, a new size of 400 x 225 (dy 225) and corner y 0 give bottom = 450 - 112.5
    // = 337.5. The offset of 112.5 moves the top from -112.5 back to 0.
    const float offset = bottom < kLayerHeight ? kLayerHeight - bottom : 0.0f;
    SetPosition(m_corners[0].x - dx / 2, m_corners[0].y - dy / 2 + offset);
}

void ImageChar::SizeOnce() {
    // Runs once, so texture rebuilds after a lost device keep the size and source rect set the
    // first time.
    if (m_sizeFixed) return;
    SetSize(kLayerWidth, kLayerHeight);
    const float w = float(m_frameBuffer->GetWidth()), h = float(m_frameBuffer->GetHeight());
    // Only an exact 800 x 452 picture skips the spare rows; e.g. a 1024 x 768 picture is stretched
    // whole onto 800 x 450.
    if (m_frameBuffer->GetWidth() == kPictureWidth && m_frameBuffer->GetHeight() == kPictureHeight)
        SetSourceRect(0, 1, kLayerWidth, kLayerHeight + 1);
    else
        SetSourceRect(0, 0, w, h);  // another size: the whole picture fills the layer
    m_sizeFixed = true;
}

bool ImageChar::MakeTexture() {
    if (!m_loaded) return false;
    CriticalSectionLock lock(m_pictureLock);
    // Takes the picture lock because the loader and mouth copies also write this buffer.
    if (!m_texture->CreateFromFrameBuffer(m_frameBuffer.Get(), 1)) return false;
    SizeOnce();
    m_textureReady = true;
    return true;
}

int32_t ImageChar::OnLostDevice() {
    // Only a ready texture is invalidated; OnResetDevice rebuilds whatever is not ready.
    if (m_textureReady) {
        m_texture->Invalidate();
        m_textureReady = false;
    }
    return 1;
}

int32_t ImageChar::OnResetDevice(IGfxDevice*) {
    if (!m_textureReady) MakeTexture();
    return 1;
}

int32_t ImageChar::PreRender() {
    if (!m_loaded || m_finished) return 1;
    if (!m_textureReady && !MakeTexture())
        FILM::LogBilingual(u"%s : Unable to render textures.\n", u"%s : テクスチャの確保に失敗しました。\n", u"ImageChar");
    // Mouths step only while the engine runs below speed 12; otherwise the frame last shown stays.
    if (!FILM::EngineIsPaused() && FILM::EngineSpeed() < kMouthSpeedLimit) MouthStep();
    return 1;
}

int32_t ImageChar::Render() {
    if (!m_loaded || m_finished || !m_textureReady) return 1;
    PlaceSprite(m_sprite.Get());
    FILM::ApplyRenderStates();
    // Entries 0 and 2 of m_source become U and entries 1 and 3 become V, through the texture's own
    // conversion.
    m_sprite->SetTexCoords(0, m_texture->GetU(m_source[0]), m_texture->GetV(m_source[1]), m_texture->GetU(m_source[2]),
                           m_texture->GetV(m_source[3]));
    DrawTextured(m_sprite.Get(), m_texture->GetD3DTexture());
    return 1;
}

// ---- voices and mouths ------------------------------------------------------------

const MouthPart* ImageChar::GetMouthPart(const std::u16string& key) const {
    auto it = m_mouthParts.find(key);
    return it == m_mouthParts.end() ? nullptr : it->second.get();
}

IFBuffer* ImageChar::LoadMouthFrame(const std::u16string& path) {
    CriticalSectionLock lock(m_pictureLock);
    IFaceHolder<IStreamFile> file;
    if (IsUsablePath(path)) file.Attach(OpenStreamFile(path.c_str(), kPictureReadAhead));
    IFaceHolder<IFBuffer> frame(new FrameBuffer());
    if (!file || !frame->LoadPNG(file.Get())) {
        FILM::LogOpenFailure(path);
        // A missing mouth frame also sets m_failedEvent, as a failed picture decode does; m_loaded
        // is not changed.
        m_failedEvent.Set();
        return nullptr;
    }
    // Detach passes the buffer's reference to the caller, which attaches it into the MouthPart.
    return frame.Detach();
}

void ImageChar::SelectVoice(const char16_t* key) {
    const std::u16string k = key ? key : u"";
    // Each key is tried once: keys already loaded and keys that failed are both skipped. A null
    // key is treated as the empty key.
    if (m_mouthParts.count(k) || m_failedKeys.count(k)) return;
    auto part = std::make_unique<MouthPart>();
    bool all = true;
    // Stops at the first frame that will not load; the key then goes into m_failedKeys and nothing
    // is stored.
    for (int i = 0; i < 3 && all; ++i) {
        part->frames[i].Attach(LoadMouthFrame(m_name + k + kMouthSuffixes[i] + u".png"));
        all = !part->frames[i].IsNull();
    }
    if (!all) {
        m_failedKeys.insert(k);
        return;
    }
    // The region stays zero here; AttachVoice scans it from frame A.
    part->x = part->y = part->width = part->height = 0;
    m_mouthParts.emplace(k, std::move(part));
}

void ImageChar::AttachVoice(VoiceSound* voice, const char16_t* key, uint32_t startFrame) {
    bool created = false;
    VoiceEntry* entry = m_voices.Attach(voice, key, startFrame, &created);
    // Only a newly made entry gets its part and region scan. A key without loaded frames leaves
    // part null, so MouthStep skips that entry.
    if (created) {
        auto it = m_mouthParts.find(entry->key);
        if (it != m_mouthParts.end()) {
            entry->part = it->second.get();
            CriticalSectionLock lock(m_pictureLock);
            ScanMouthRegion(entry->part);
        }
    }
    // A detached voice closes the mouth at once.
    if (!voice) MouthStep();
}

void ImageChar::CopyVoicesTo(FILM::objectBase* target, const char16_t* targetName) {
    m_voices.CopyTo(target, targetName);
}

void ImageChar::ShowMouthFrame(VoiceEntry& entry, int frame) {
    entry.shown = frame;
    // Without a texture only the index is kept; the picture buffer is left untouched.
    if (!m_textureReady) return;
    CriticalSectionLock lock(m_pictureLock);
    CopyMouthRegion(*entry.part, entry.part->frames[frame].Get(), m_frameBuffer.Get());
    m_texture->Update(nullptr);
}

void ImageChar::MouthStep() {
    const uint32_t now = m_userValue;
    m_voices.ForEach([&](VoiceEntry& e) {
        if (!e.part) return;
        if (e.voice) {
            // Signed, so a voice that starts after now gives a negative elapsed time instead of
            // wrapping.
            const int64_t elapsed = int64_t(now) - int64_t(e.startFrame);
            const uint32_t level = e.voice->GetLevelAt(FILM::FramesToMediaTime(elapsed));
            // A silent voice lets the mouth run on until it is back at frame A.
            if ((level != 0 || e.shown != 0) && now % kMouthFramePeriod == 0) {
                // counter advances once every third frame, and counter % 3 cycles through A, B and
                // C; e.g. counter 4 shows frame 1, which is B.
                ++e.counter;
                const int frame = e.counter % 3;
                if (frame != e.shown) ShowMouthFrame(e, frame);
            }
        } else if (e.counter != 0) {
            e.counter = 0;
            ShowMouthFrame(e, 0);
        }
    });
}

}  // namespace FILMOBJ
