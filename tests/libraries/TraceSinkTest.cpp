// The route library writes its trace lines through the process's platform
// core: a sink its caller installs there sees them, as the program's error
// output takes them when no sink is installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/PlotweaveExports.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"
#include "tests/support/FakeEngine.h"

namespace {

TEST(Libraries, TheRouteLibrarysTraceLinesReachTheSinkOfItsCaller) {
    testsupport::FakeEngine engine;
    // The route settings as the library reads them once per process, the
    // first with a count that is no number.
    engine.files[u"Ini/FeelingScript.ini"] = "[Number]=\"many\"\r\n";
    engine.files[u"Ini/StanderdScript.ini"] = "[Number]=\"0\"\r\n";
    std::vector<std::string> lines;
    const DebugSink before = SetDebugSink([&](std::u16string_view line) { lines.push_back(WideToUtf8(line)); });
    LoadInitScript(&engine);
    SetDebugSink(before);
    EXPECT_THAT(lines, testing::ElementsAre("Route settings: \"many\" is not a number; its entry is skipped\n",
                                            "Ini/FeelingScript.ini\u8aad\u8fbc\u307f\n",
                                            "Ini/StanderdScript.ini\u8aad\u8fbc\u307f\n"));
}

}  // namespace
