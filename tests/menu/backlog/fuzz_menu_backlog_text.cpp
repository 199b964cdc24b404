// Message texts and names from the back log, and save comments, laid out and
// drawn by the back-log view and the save screen: any text must stay inside
// the lines and the atlases.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "SystemMenu/Menus.h"
#include "tests/menu/textfake/TextEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        char16_t c = char16_t(data[i] | data[i + 1] << 8);
        // Fold into the characters the layout treats apart, now and then.
        static const char16_t kSpecial[] = u"｜《》\\n 、。ー「（abcW";
        if (c % 7 == 0) c = kSpecial[(c / 7) % 15];
        if (c == 0) c = u'x';
        text += c;
    }
    menutest::TextEngine engine;
    menutest::FakeDevice device;
    engine.english = mode & 1;
    engine.backLogType = mode & 2;
    engine.agate = mode & 4;
    engine.textInput = 1;
    const size_t half = text.size() / 2;
    engine.backLog = {{2, text.substr(0, half), text.substr(half)}, {2, u"", text}, {3, u"", u""}};
    engine.slots[0] = {text, text, text};

    MENU::BackLogView& view = MENU::Menus().backLog;
    view.Init(&device, &engine);
    engine.input.wheel = 1;
    view.Process();
    view.Render();
    view.Term();

    MENU::SaveLoad& screen = MENU::Menus().saveLoad;
    screen.ShowPage(0);
    screen.saveMode = 0;
    screen.Init(&device, &engine);
    screen.LayoutCommentPopup(0);
    screen.Term();
    if (!engine.AllGuardsIntact()) std::abort();
    return 0;
}
