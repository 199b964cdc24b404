#pragma once
// The process-wide sound device: reads the sound settings, picks the output
// device named by the user settings, creates the device with its primary buffer
// in the wanted format and hands out secondary buffers to the players.
//
// Its sources are installed at start-up: the reader of the sound settings file
// (the file named under "[DXSoundBase]" in the engine settings, read through the
// game file system) and the user settings.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/IConfig.h"
#include "platform/audio/SoundInterfaces.h"

class DX8SoundBase {
public:
    // Reads the sound settings file, at most maxBytes of it; false when it cannot.
    using SettingsReader = std::function<bool(std::string* bytes, size_t maxBytes)>;

    static void SetSettingsReader(SettingsReader reader);
    // The user settings ("DX8SDeviceName"); null reads as empty. Not referenced.
    static void SetConfig(IConfig* config);
    // The window given to the device's cooperative level.
    static void SetWindow(void* window);

    // Brings the base up; on failure copies a message into error (capacity in
    // characters, always terminated) and answers false.
    static bool Initialize(char16_t* error, size_t capacity);
    static void Terminate();
    static bool CreateSecondaryBuffer(const SoundBufferDesc* desc, ISoundBuffer** out);

    static bool IsInitialized();
    // The primary format read from the settings.
    static WaveFormat GetPrimaryFormat();
    // The description of the device in use; empty for the default device.
    static std::u16string GetDeviceName();

    static constexpr size_t kSettingsBytes = 1024;

private:
    static void ReadSettings(const std::u16string& text);
    static bool SelectDevice();
    static bool EnumDeviceCallback(const SoundDeviceId* id, const std::u16string& description, void* context);
};
