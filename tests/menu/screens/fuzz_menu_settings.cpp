// The settings screen fed with any stored settings and any input: levels,
// flags and port paths from the settings file, then ticks of clicks and keys
// on every page, drawing each frame. Nothing may read or write out of bounds.
//
// Each input builds the whole screen (its sprites, pictures and rows for the
// page) and draws up to 64 frames of it, setting pages up anew as clicks move
// between them: the screen's own set-up and drawing bound this target under a
// thousand inputs a second. A screen kept across inputs would carry one
// input's settings and page into the next.

#include <cstddef>
#include <cstdint>

#include "SystemMenu/ConfigMenu.h"
#include "tests/menu/support/FakeEngine.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    uint8_t Next() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    int32_t Int() { return int32_t(uint32_t(Next()) | uint32_t(Next()) << 8 | uint32_t(Next()) << 16 | uint32_t(Next()) << 24); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace menutest;
    Bytes in{data, size};
    FakeConfig settings;
    for (const char16_t* key : {u"VoiceVolume", u"BgmVolume", u"SeVolume", u"TextView", u"MenVoice", u"Mute",
                                u"Skip", u"AutoDraw", u"SuperSkip"})
        if (in.Next() & 1) settings.ints[key] = in.Int();
    for (int port = 0; port < 9; ++port) {
        std::u16string path;
        for (uint8_t n = in.Next() % 24; n > 0; --n) path.push_back(char16_t(in.Next() | (in.Next() & 1) << 8));
        settings.strings[u"SomConPort" + std::u16string(1, char16_t(u'1' + port))] = path;
    }

    MENU::ConfigMenu menu;
    menu.LoadSettings(&settings);
    // No real device is ever opened while fuzzing.
    for (int port = 0; port < 9; ++port) menu.Port().SetPortPath(port, "");
    menu.Port().SetWaitMs(0);

    FakeEngine engine;
    FakeDevice device;
    engine.displayType = in.Next() & 1;
    engine.fullScreen = in.Next() & 1;
    engine.miniNote = in.Next() & 1;
    menu.page = int8_t(in.Next());
    menu.Init(&device, &engine);
    for (int tick = 0; tick < 64 && in.size; ++tick) {
        const uint8_t op = in.Next();
        engine.input.cursor[0] = float(in.Next()) / 255.0f;
        engine.input.cursor[1] = float(in.Next()) / 255.0f;
        engine.input.left = op & 1;
        engine.input.up = (op >> 1) & 1;
        engine.input.down = (op >> 2) & 1;
        engine.input.keyLeft = (op >> 3) & 1;
        engine.input.keyRight = (op >> 4) & 1;
        engine.input.decide = (op >> 5) & 1;
        if (op == 0xFF) menu.Select(int8_t(in.Next()));
        if (!menu.Process()) menu.Init(&device, &engine);
        menu.Render();
        if (op == 0xFE) {
            menu.OnLostDevice();
            menu.OnResetDevice(&device);
        }
    }
    menu.Term();
    return 0;
}
