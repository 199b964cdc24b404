// The sound device: a mixer on one output of the current backend, and the
// enumeration of the outputs.

#include <memory>
#include <string>

#include "common/InterfaceBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/audio/SoundMixer.h"
#include "platform/core/Text.h"

namespace {
// The description of the default entry, reported first with a null id.
constexpr char16_t kDefaultDeviceDescription[] = u"Default Sound Device";

class SoundDevice : public InterfaceBase<ISoundDevice> {
public:
    explicit SoundDevice(std::shared_ptr<SoundMixer> mixer) : m_mixer(std::move(mixer)) {}

    SoundResult SetCooperativeLevel(void*, uint32_t level) override {
        // The window handle is ignored; levels from kSoundCoopNormal to 4 are accepted, and none
        // of them changes behavior.
        return level >= kSoundCoopNormal && level <= 4 ? kSoundOk : kSoundErrInvalidParam;
    }

    SoundResult CreateSoundBuffer(const SoundBufferDesc* desc, ISoundBuffer** out) override {
        if (!desc || !out) return kSoundErrInvalidParam;
        ISoundBuffer* b = nullptr;
        if (desc->flags & kSoundBufferPrimary) {
            // A primary buffer takes no size and no format; its output format comes later through
            // SetFormat.
            if (desc->bufferBytes != 0 || desc->format) return kSoundErrInvalidParam;
            b = new PrimaryBuffer(m_mixer, desc->flags);
        } else {
            if (!desc->format || !SoundFormatIsValid(*desc->format)) return kSoundErrBadFormat;
            // At least 4 bytes and whole frames: at blockAlign 4, 4096 passes and 4098 is
            // rejected.
            if (desc->bufferBytes < 4 || desc->bufferBytes % desc->format->blockAlign != 0)
                return kSoundErrInvalidParam;
            b = new SecondaryBuffer(m_mixer, *desc);
        }
        // The caller gets one reference.
        b->AddRef();
        *out = b;
        return kSoundOk;
    }

protected:
    // Closes the mixer's output when the device's last reference goes; buffers still holding the
    // mixer outlive this.
    ~SoundDevice() override { m_mixer->Close(); }

private:
    std::shared_ptr<SoundMixer> m_mixer;
};
}  // namespace

SoundResult SoundEnumerateDevices(SoundEnumCallback callback, void* context) {
    if (!callback) return kSoundErrInvalidParam;
    // The callback returns false to stop the walk; the default entry comes before the backend's
    // devices.
    if (!callback(nullptr, kDefaultDeviceDescription, context)) return kSoundOk;
    for (const std::string& name : GetAudioBackend()->ListDevices()) {
        // The id holds the UTF-8 name and is only valid during the callback.
        SoundDeviceId id{name};
        if (!callback(&id, Utf8ToWide(name), context)) break;
    }
    return kSoundOk;
}

SoundResult SoundCreateDevice(const SoundDeviceId* id, ISoundDevice** out) {
    if (!out) return kSoundErrInvalidParam;
    AudioBackend* backend = GetAudioBackend();
    // The backend is the one in use at creation; a null id opens the backend's default output.
    auto mixer = std::make_shared<SoundMixer>(backend, id ? &id->name : nullptr);
    // When the output can't be opened, no device is made.
    if (!mixer->Open()) return kSoundErrNoDriver;
    auto* d = new SoundDevice(std::move(mixer));
    d->AddRef();
    *out = d;
    return kSoundOk;
}
