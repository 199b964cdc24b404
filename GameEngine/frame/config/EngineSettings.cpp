/*
 * Keeps the engine settings in one function-local State. LoadEngineSettingsText reads the built-in
 * resource once under the settings mutex, and Apply parses it and caches the client size and name.
 * The getters read that state without taking the mutex.
 */
#include "GameEngine/frame/config/EngineSettings.h"

#include "GameEngine/frame/system/Exception.h"
#include "GameEngine/frame/system/Resources.h"

namespace {

struct State {
    bool loaded = false;
    SettingsText text;
    int32_t width = 800;
    int32_t height = 600;
    std::u16string name;
};

State& S() {
    static State s;
    return s;
}

void Apply(std::u16string text) {
    State& s = S();
    s.text = SettingsText(std::move(text));
    s.width = s.text.GetInt(u"[Width]", 800);
    s.height = s.text.GetInt(u"[Height]", 600);
    s.name = s.text.GetString(u"[Name]", u"");
    s.loaded = true;
}

}  // namespace

Mutex& GetSettingsMutex() {
    static Mutex m;
    return m;
}

bool LoadEngineSettingsText() {
    MutexLock lock(GetSettingsMutex());
    // A second call keeps the text already applied, including one set by SetEngineSettingsText.
    if (S().loaded) return true;
    try {
        uint32_t size = 0;
        const uint8_t* data = LoadResourceData(kDefaultSettingsResource, u"INI", &size);
        // The text ends at the first NUL byte of the resource.
        Apply(SettingsTextFromAnsi(std::string_view(reinterpret_cast<const char*>(data), size)));
        return true;
    } catch (const ResourceNotFoundException&) {
        // The state stays unloaded, so the getters give 800 x 600 and an empty name.
        return false;
    }
}

bool IsEngineSettingsLoaded() {
    MutexLock lock(GetSettingsMutex());
    return S().loaded;
}

const SettingsText& GetEngineSettings() { return S().text; }
int32_t GetClientWidth() { return S().width; }
int32_t GetClientHeight() { return S().height; }
const std::u16string& GetAppName() { return S().name; }

void SetEngineSettingsText(std::u16string text) {
    MutexLock lock(GetSettingsMutex());
    Apply(std::move(text));
}

void ResetEngineSettings() {
    MutexLock lock(GetSettingsMutex());
    // A fresh State restores the defaults and clears loaded, so the next load reads the resource
    // again.
    S() = State();
}
