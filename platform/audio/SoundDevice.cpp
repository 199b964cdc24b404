// The sound device: a mixer on one output of the current backend, and the
// enumeration of the outputs.

#include <memory>
#include <string>

#include "common/InterfaceBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundInterfaces.h"
#include "platform/audio/SoundMixer.h"

namespace {
constexpr char16_t kDefaultDeviceDescription[] = u"Default Sound Device";

std::u16string FromUtf8(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

class SoundDevice : public InterfaceBase<ISoundDevice> {
public:
    explicit SoundDevice(std::shared_ptr<SoundMixer> mixer) : m_mixer(std::move(mixer)) {}

    SoundResult SetCooperativeLevel(void*, uint32_t level) override {
        return level >= kSoundCoopNormal && level <= 4 ? kSoundOk : kSoundErrInvalidParam;
    }

    SoundResult CreateSoundBuffer(const SoundBufferDesc* desc, ISoundBuffer** out) override {
        if (!desc || !out) return kSoundErrInvalidParam;
        ISoundBuffer* b = nullptr;
        if (desc->flags & kSoundBufferPrimary) {
            if (desc->bufferBytes != 0 || desc->format) return kSoundErrInvalidParam;
            b = new PrimaryBuffer(m_mixer, desc->flags);
        } else {
            if (!desc->format || !SoundFormatIsValid(*desc->format)) return kSoundErrBadFormat;
            if (desc->bufferBytes < 4 || desc->bufferBytes % desc->format->blockAlign != 0)
                return kSoundErrInvalidParam;
            b = new SecondaryBuffer(m_mixer, *desc);
        }
        b->AddRef();
        *out = b;
        return kSoundOk;
    }

protected:
    ~SoundDevice() override { m_mixer->Close(); }

private:
    std::shared_ptr<SoundMixer> m_mixer;
};
}  // namespace

SoundResult SoundEnumerateDevices(SoundEnumCallback callback, void* context) {
    if (!callback) return kSoundErrInvalidParam;
    if (!callback(nullptr, kDefaultDeviceDescription, context)) return kSoundOk;
    for (const std::string& name : GetAudioBackend()->ListDevices()) {
        SoundDeviceId id{name};
        if (!callback(&id, FromUtf8(name), context)) break;
    }
    return kSoundOk;
}

SoundResult SoundCreateDevice(const SoundDeviceId* id, ISoundDevice** out) {
    if (!out) return kSoundErrInvalidParam;
    AudioBackend* backend = GetAudioBackend();
    auto mixer = std::make_shared<SoundMixer>(backend, id ? &id->name : nullptr);
    if (!mixer->Open()) return kSoundErrNoDriver;
    auto* d = new SoundDevice(std::move(mixer));
    d->AddRef();
    *out = d;
    return kSoundOk;
}
