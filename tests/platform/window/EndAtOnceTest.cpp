// The end from inside a backend call that cannot return (the display went
// away, or was left, inside it): the program's shut-down runs, and a thread
// of the program's own still running after it is told, as at any other end.
// Each case in a process of its own, since the process ends.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"

namespace {

Event g_release{true, false};

class Held : public Thread {
public:
    uint32_t Run() override {
        g_release.Wait();
        return 0;
    }
};

Held g_body;

// Shut-downs: one stops the body, one leaves it running.
void StopsTheBody() {
    g_release.Set();
    g_body.Join();
}
void LeavesTheBody() {}

[[noreturn]] void EndFromABackendCall(void (*shutDown)()) {
    wnd::SetBackend(std::make_unique<wnd::HeadlessBackend>());
    wnd::PeekMessage(nullptr, false);  // this thread owns the windows
    g_body.Start();
    wnd::SetEndAtOnce(shutDown);
    wnd::EndAtOnce();
}

TEST(EndAtOnce, TellsOfAThreadOfTheProgramsOwnLeftRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndFromABackendCall(&LeavesTheBody), testing::ExitedWithCode(0),
                "^meridalune: 1 threads still running at exit \\(the program's own\\)\n$");
    EXPECT_EXIT(EndFromABackendCall(&StopsTheBody), testing::ExitedWithCode(0), "^$");
}

}  // namespace
