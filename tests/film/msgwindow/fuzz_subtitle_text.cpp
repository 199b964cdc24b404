// Message and choice text from scripts drawn into the window's pages: any text,
// any length, Japanese or English, with or without ruby and the stacked choices.
//
// Each input starts a window, which makes and clears its text page (2048 x 256
// pixels, 2048 x 512 with ruby) and its choice page (1024 x 512): 4 to 6 MiB of
// fresh memory for every input, which bounds how many inputs a second this
// target runs (under a thousand). A window kept across inputs would carry one
// input's pages and choices into the next. Glyphs only mark their cells (the
// font's drawing has its own target), and inputs stop at 1 KiB: 511
// characters, more than the text page's lines of 42 cells hold.

#include <cstddef>
#include <cstdint>
#include <string>

#include "GameEngine/film/msgwindow/Subtitle.h"
#include "MessageWindowTestSupport.h"
#include "tests/support/FuzzMaxLen.h"

ML_FUZZ_MAX_LEN(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static msgtest::TestEngine engine;
    engine.cellsOnly = true;
    const uint8_t flags = data[0];
    engine.english = flags & 1;
    engine.agate = flags >> 1 & 1;
    FILMOBJ::SubtitleOptions options{(flags & 4) != 0, (flags & 8) != 0};
    FILMOBJ::Subtitle window(engine, [options] { return options; });
    window.AddRef();

    // The rest is UTF-16 text cut into chunks at U+000A.
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
    std::u16string chunks[5];
    size_t n = 0;
    for (char16_t c : text) {
        if (c == u'\n' && n < 4) {
            ++n;
            continue;
        }
        chunks[n].push_back(c);
    }
    window.BeginPage();
    window.RenderLine(chunks[0], chunks[1], 1);
    window.RenderLine(chunks[2], chunks[0], flags & 16);
    window.SetVisible(1);
    window.ClearSelectPage();
    if (flags & 32)
        window.SetSelectMapsOne(chunks[3]);
    else
        window.SetSelectMapsTwo(chunks[3], chunks[4]);
    window.ShowSelect();
    window.PollSelect();
    window.Render();
    window.Release();
    return 0;
}
