// Message texts and names from the back log, and save comments, laid out and
// drawn by the back-log view and the save screen: any text must stay inside
// the lines and the atlases.
//
// Each input opens both screens, and each screen clears a whole glyph atlas of
// 8 MiB (the back log's is 16 MiB with ruby) as it starts: that clearing, not
// the layout, bounds how many inputs a second this target runs, and it stays
// under a thousand. The atlases' memory is kept from one input to the next
// (fresh memory of that size costs far more than the clearing), filled anew
// for each input as a new one would be.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SystemMenu/Menus.h"
#include "tests/menu/textfake/TextEngine.h"

namespace {

// Hands out frame buffers from a pool that outlives the engine: a buffer only
// the pool holds is free, and Create fills it as it fills a new one.
class PooledTextEngine : public menutest::TextEngine {
public:
    IFace* CreateObject(int kind) override {
        if (kind != 4) return TextEngine::CreateObject(kind);
        static auto& pool = *new std::vector<menutest::MemFBuffer*>();  // kept to the very end
        menutest::MemFBuffer* free = nullptr;
        for (menutest::MemFBuffer* b : pool)
            if (b->RefCount() == 1) {
                free = b;
                break;
            }
        if (!free) {
            free = new menutest::MemFBuffer();
            free->AddRef();  // the pool's reference
            pool.push_back(free);
        }
        free->AddRef();  // the engine's, as TextEngine takes for a new buffer
        buffers.push_back(free);
        return free;
    }
};

}  // namespace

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
    PooledTextEngine engine;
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
