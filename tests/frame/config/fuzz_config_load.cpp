// Any bytes as a user settings file: decoding, then lookups and setters on the
// result, must never fail badly. The setters and the lookups agree on where
// each value ends: a value set reads back as it was set, and setting one key
// changes the value of no other.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameEngine/frame/config/Config.h"
#include "GameEngine/frame/config/SettingsText.h"

namespace {

constexpr std::array<const char16_t*, 4> kKeys = {u"Name", u"AutoMode", u"Volume", u"Speed"};

std::array<std::u16string, kKeys.size()> Values(Config& c) {
    std::array<std::u16string, kKeys.size()> values;
    for (size_t i = 0; i < kKeys.size(); ++i) values[i] = c.GetString(kKeys[i], u"<none>");
    return values;
}

// Sets the key to the value; when the setter takes it, the key reads the value
// and every other key reads as it did.
void SetAndCheck(Config& c, size_t key, const char16_t* value) {
    auto before = Values(c);
    if (!c.SetString(kKeys[key], value)) return;
    before[key] = value;
    if (Values(c) != before) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    if (Config::DecodeFile(bytes, &text) != ConfigFileRead::Ok) return 0;
    Config& c = Config::Instance();
    c.SetText(text);
    c.GetBool(u"AutoMode", 0);
    c.GetInt(u"Volume", 5);
    c.GetFloat(u"Speed", 1.0f);
    SetAndCheck(c, 2, u"3");
    SetAndCheck(c, 0, u"x");
    SettingsText st(c.GetText());
    st.GetInt(u"[Width]", 800);
    Config::EncodeFile(c.GetText());
    return 0;
}
