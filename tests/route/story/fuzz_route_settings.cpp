// Fuzzes the readers of the feeling and threshold settings texts. Every
// reader scans the text from where it starts, and the target starts 64 of them:
// inputs stop at 2 KiB, which holds entries enough to reach every case.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Text.h"
#include "platform/core/TextCheck.h"
#include "RouteProc/SettingsEntries.h"
#include "tests/support/FuzzMaxLen.h"

ML_FUZZ_MAX_LEN(2048)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)CheckSettingsText(bytes, 0);  // as the reader checks: no line is too long
    std::u16string text = AnsiToWide(bytes);
    plotweave::ReadResetNames(text);
    for (std::u16string key : {u"01-01-A05", u"A", u"00-01-A00"}) {
        if (auto at = plotweave::FindEntry(text, key)) {
            plotweave::ReadPairs(text, *at, 2);
            plotweave::ReadPairs(text, *at, 1);
        }
    }
    // Entries read from anywhere in the text, and every key the text itself holds.
    for (size_t pos = 0; pos < text.size() && pos < 64; ++pos) plotweave::ReadPairs(text, pos, 2);
    size_t open = text.find(u'[');
    size_t close = text.find(u']', open == std::u16string::npos ? 0 : open);
    if (open != std::u16string::npos && close != std::u16string::npos && close > open)
        plotweave::FindEntry(text, std::u16string_view(text).substr(open + 1, close - open - 1));
    return 0;
}
