// The sound settings text ("Ini/DX8Sound.ini") as any bytes: the sound base
// starts with the primary format it gives, makes a secondary buffer in that
// format and stops. A damaged format must be refused or used, never crash.
//
// The output is a null sink without a pump thread of its own, kept for the
// whole run: nothing here plays, and a pump thread started and stopped for
// every input cost more than the rest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameEngine/media/sound/DX8SoundBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        SetDebugSink([](std::u16string_view) {});
        static NullAudioBackend sink(false);
        SetAudioBackend(&sink);
        return true;
    }();
    (void)once;

    static std::string bytes;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    DX8SoundBase::SetSettingsReader([](std::string* out, size_t most) {
        *out = bytes.substr(0, most);
        return true;
    });
    char16_t error[260] = {};
    if (DX8SoundBase::Initialize(error, 260)) {
        WaveFormat format = DX8SoundBase::GetPrimaryFormat();
        SoundBufferDesc desc{};
        desc.bufferBytes = 4096;
        desc.format = &format;
        ISoundBuffer* buffer = nullptr;
        if (DX8SoundBase::CreateSecondaryBuffer(&desc, &buffer) && buffer) buffer->Release();
    }
    DX8SoundBase::Terminate();
    DX8SoundBase::SetSettingsReader(nullptr);
    return 0;
}
