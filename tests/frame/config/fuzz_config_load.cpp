// Any bytes as a user settings file: decoding, then lookups and setters on the
// result, must never fail badly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/SettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    if (Config::DecodeFile(bytes, &text) != ConfigFileRead::Ok) return 0;
    Config& c = Config::Instance();
    c.SetText(text);
    c.GetString(u"Name", u"");
    c.GetBool(u"AutoMode", 0);
    c.GetInt(u"Volume", 5);
    c.GetFloat(u"Speed", 1.0f);
    c.SetInt(u"Volume", 3);
    c.SetString(u"Name", u"x");
    SettingsText st(c.GetText());
    st.GetInt(u"[Width]", 800);
    Config::EncodeFile(c.GetText());
    return 0;
}
