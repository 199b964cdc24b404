/*
 * Keeps the one sound device of the process in a function-local static state, guarded by a single
 * lock that every public entry takes. The setters store the settings reader, the user settings and
 * the window. Initialize then reads the settings into the primary format and enumerates devices to
 * pick the configured one. It goes on to create the device, set its cooperative level, create the
 * primary buffer, set its format and save the master volume, stopping at the first failure.
 * Terminate restores the volume and drops all of it, after which Initialize can run again;
 * secondary buffers are handed out only in between.
 */
#include "GameEngine/media/sound/DX8SoundBase.h"

#include <optional>
#include <vector>

#include "GameEngine/frame/config/SettingsText.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Sync.h"
#include "platform/core/Text.h"

namespace {
// One enumerated output device; SelectDevice compares its description with the configured name.
struct DeviceEntry {
    std::optional<SoundDeviceId> id;  // none: the default device
    std::u16string description;
};

// Everything below is guarded by the base lock.
struct BaseState {
    CriticalSection lock;
    bool initialized = false;
    WaveFormat primaryFormat;
    SoundBufferDesc primaryDesc;
    std::u16string wantedName;
    std::optional<SoundDeviceId> chosen;
    std::vector<DeviceEntry> devices;
    IFaceHolder<ISoundDevice> device;
    IFaceHolder<ISoundBuffer> primary;
    int32_t savedVolume = 0;
    bool volumeSaved = false;
    DX8SoundBase::SettingsReader reader;
    IConfig* config = nullptr;
    void* window = nullptr;
};

// A function-local static, so the state exists on first use whatever the order of static
// initialisation.
BaseState& State() {
    static BaseState s;
    return s;
}

// Returns false so each failing step of Initialize can report and return in one statement; a null
// buffer or zero capacity skips the copy.
bool Fail(char16_t* error, size_t capacity, const char16_t* message) {
    if (error && capacity) CopyWide(error, capacity, message);
    return false;
}
}  // namespace

void DX8SoundBase::SetSettingsReader(SettingsReader reader) {
    CriticalSectionLock lock(State().lock);
    State().reader = std::move(reader);
}

void DX8SoundBase::SetConfig(IConfig* config) {
    CriticalSectionLock lock(State().lock);
    State().config = config;
}

void DX8SoundBase::SetWindow(void* window) {
    CriticalSectionLock lock(State().lock);
    State().window = window;
}

// Called under the lock from Initialize. Missing keys take the defaults of 2 channels, 44100
// samples a second, block align 4 and 16 bits; the byte rate is derived from the block align, so
// with the defaults it is 4 × 44100 = 176400.
void DX8SoundBase::ReadSettings(const std::u16string& text) {
    BaseState& s = State();
    WaveFormat& f = s.primaryFormat;
    f = WaveFormat{};
    f.formatTag = kWaveFormatPcm;
    const SettingsText settings(text);
    f.channels = static_cast<uint16_t>(settings.GetInt(u"[Channels]", 2));
    f.samplesPerSec = static_cast<uint32_t>(settings.GetInt(u"[SamplePerSec]", 44100));
    f.blockAlign = static_cast<uint16_t>(settings.GetInt(u"[BlockAlign]", 4));
    f.bitsPerSample = static_cast<uint16_t>(settings.GetInt(u"[BitsPerSample]", 16));
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    f.extraSize = 0;
    s.primaryDesc = SoundBufferDesc{};
    s.primaryDesc.flags = kSoundBufferPrimary | kSoundBufferCtrlVolume;
}

// Runs inside SoundEnumerateDevices during SelectDevice, so it fills the device list under the
// lock Initialize holds; a null id is kept as the default device, and answering true lets
// enumeration go on.
bool DX8SoundBase::EnumDeviceCallback(const SoundDeviceId* id, const std::u16string& description, void*) {
    DebugPrintf(u"DirectSoundDevice Found : \"%s\"\n", description);
    DeviceEntry e;
    if (id) e.id = *id;
    e.description = description;
    State().devices.push_back(std::move(e));
    return true;
}

// The list is rebuilt on every call. The first device whose description equals the configured name
// wins; when none matches, the name is cleared, so GetDeviceName reports empty and the default
// device is created.
bool DX8SoundBase::SelectDevice() {
    BaseState& s = State();
    s.devices.clear();
    if (!SoundSucceeded(SoundEnumerateDevices(&EnumDeviceCallback, nullptr))) return false;
    s.wantedName = s.config ? s.config->GetString(u"DX8SDeviceName", u"") : std::u16string();
    s.chosen.reset();
    bool found = false;
    for (const DeviceEntry& e : s.devices) {
        if (e.description == s.wantedName) {
            s.chosen = e.id;
            found = true;
            break;
        }
    }
    if (!found) s.wantedName.clear();
    return true;
}

bool DX8SoundBase::Initialize(char16_t* error, size_t capacity) {
    BaseState& s = State();
    CriticalSectionLock lock(s.lock);
    // A second call after success does nothing; after a failure initialized stays false and the
    // next call repeats every step.
    if (s.initialized) return true;

    std::string bytes;
    if (!s.reader || !s.reader(&bytes, kSettingsBytes))
        return Fail(error, capacity, u"Failed to load properties information.");
    // A reader that hands back more than it was asked for is cut to the limit before the text is
    // read.
    if (bytes.size() > kSettingsBytes) bytes.resize(kSettingsBytes);
    ReadSettings(SettingsTextFromAnsi(bytes));

    if (!SelectDevice()) return Fail(error, capacity, u"Failed to load device list.");
    // With no chosen id, null is passed, which asks for the default device.
    if (!SoundSucceeded(SoundCreateDevice(s.chosen ? &*s.chosen : nullptr, s.device.Address())))
        return Fail(error, capacity, u"Failed to initialise DirectSound.");
    if (!SoundSucceeded(s.device->SetCooperativeLevel(s.window, kSoundCoopPriority)))
        return Fail(error, capacity, u"Failed to set emphasis level.");
    if (!SoundSucceeded(s.device->CreateSoundBuffer(&s.primaryDesc, s.primary.Address())))
        return Fail(error, capacity, u"Failed to initialise primary sound buffer.");
    if (!SoundSucceeded(s.primary->SetFormat(&s.primaryFormat)))
        return Fail(error, capacity, u"Failued to direct formatting of primary sound buffer. ");
    // The volume read here is what Terminate puts back on the primary buffer.
    if (!SoundSucceeded(s.primary->GetVolume(&s.savedVolume)))
        return Fail(error, capacity, u"Failed to save master volume.");
    s.volumeSaved = true;
    s.initialized = true;
    return true;
}

void DX8SoundBase::Terminate() {
    BaseState& s = State();
    CriticalSectionLock lock(s.lock);
    // The volume is restored only when initialization completed, so a half-made base is released
    // without touching it.
    if (s.initialized && s.primary && s.volumeSaved) s.primary->SetVolume(s.savedVolume);
    s.primary.Reset();
    s.device.Reset();
    s.devices.clear();
    s.volumeSaved = false;
    s.initialized = false;
}

bool DX8SoundBase::CreateSecondaryBuffer(const SoundBufferDesc* desc, ISoundBuffer** out) {
    BaseState& s = State();
    CriticalSectionLock lock(s.lock);
    // The caller owns the buffer's reference from here on; out stays untouched when creation
    // fails.
    if (!s.initialized || !desc || !out) return false;
    ISoundBuffer* buffer = nullptr;
    if (!SoundSucceeded(s.device->CreateSoundBuffer(desc, &buffer))) return false;
    *out = buffer;
    return true;
}

bool DX8SoundBase::IsInitialized() {
    CriticalSectionLock lock(State().lock);
    return State().initialized;
}

WaveFormat DX8SoundBase::GetPrimaryFormat() {
    CriticalSectionLock lock(State().lock);
    return State().primaryFormat;
}

std::u16string DX8SoundBase::GetDeviceName() {
    CriticalSectionLock lock(State().lock);
    return State().wantedName;
}
