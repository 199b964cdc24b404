/*
 * Checks the diagnostics layer by swapping in test sinks: a debug sink collects trace lines, and a
 * recording message-box sink captures text, caption and flags; each is swapped back to the
 * previous sink after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Diagnostics.h"

namespace {

struct RecordingBox : IMessageBoxSink {
    std::u16string text, caption;
    uint32_t flags = 99;
    int Show(std::u16string_view t, std::u16string_view c, uint32_t f) override {
        text = t;
        caption = c;
        flags = f;
        // Returning Cancel lets the test see that the sink's answer passes back through
        // ShowFormattedMessageBox.
        return kIdCancel;
    }
};

TEST(Diagnostics, TraceLinesAreFormattedAndBounded) {
    std::vector<std::u16string> lines;
    DebugSink old = SetDebugSink([&](std::u16string_view l) { lines.emplace_back(l); });
    // %08X pads to eight hex digits, so 13 becomes 0000000D.
    DebugPrintf(u"MAXCPUID : %08X %08X", 13u, 0x80000008u);
    // A 5000-character argument must be cut to exactly kMaxDiagnosticChars.
    DebugPrintf(u"%s", std::u16string(5000, u'x'));
    // DebugOutput does not format, so % and %s reach the sink as written.
    DebugOutput(u"100% literal %s");
    SetDebugSink(old);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"MAXCPUID : 0000000D 80000008");
    EXPECT_EQ(lines[1].size(), kMaxDiagnosticChars);
    EXPECT_EQ(lines[2], u"100% literal %s");
}

TEST(Diagnostics, MessageBoxesGoThroughTheInstalledSink) {
    RecordingBox box;
    IMessageBoxSink* old = SetMessageBoxSink(&box);
    EXPECT_EQ(ShowFormattedMessageBox(u"ExeModule", u"SoundBase initialisation error \n %s.", u"no device"), kIdCancel);
    EXPECT_EQ(box.caption, u"ExeModule");
    EXPECT_EQ(box.text, u"SoundBase initialisation error \n no device.");
    EXPECT_EQ(box.flags, kMbOk);
    SetMessageBoxSink(old);
    // Headless: the stderr sink answers OK, or Yes to a question.
    EXPECT_EQ(ShowMessageBox(u"text", u"caption", kMbOk), kIdOk);
    EXPECT_EQ(ShowMessageBox(u"quit?", u"caption", kMbYesNo), kIdYes);
}

}  // namespace
