// Linked into a build of the program beside its entry point: before main runs,
// the built-in engine settings ("INI" 104) are replaced by the same text
// without its "[ConfigFile]" line, so that the start finds no user settings
// file to read.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameEngine/frame/system/Resources.h"

namespace {

std::string WithoutUserSettingsFile() {
    uint32_t size = 0;
    const uint8_t* data = LoadResourceData(kDefaultSettingsResource, u"INI", &size);
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t at = text.find("[ConfigFile]=");
    if (at == std::string::npos) {
        // Nothing to leave out: this build would be the program itself.
        std::fputs("meridalune: the built-in engine settings name no user settings file to leave out\n", stderr);
        std::_Exit(2);
    }
    const size_t end = text.find('\n', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    return text;
}

// Registered while the program's static objects are made, before main.
struct Registration {
    Registration() {
        static const std::string settings = WithoutUserSettingsFile();
        RegisterResource(kDefaultSettingsResource, u"INI", reinterpret_cast<const uint8_t*>(settings.data()),
                         static_cast<uint32_t>(settings.size()));
    }
} g_registration;

}  // namespace
