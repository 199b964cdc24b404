/*
 * Gives each test a fresh window system with a headless backend and one 640 by 480 window of class
 * TestClass at (10, 20), whose procedure records every message it receives. SetUp resets the
 * system, installs the backend, registers the class and creates the window, then clears the record
 * so tests see only their own messages; TearDown resets again. Proc is static, so it reaches the
 * fixture through the static current pointer, which SetUp sets before the window is created.
 * Drain, WaitForQueuedSends and Messages pump the queue and read the record.
 */
#pragma once
// A headless window with a recording procedure, fresh for every test.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "platform/window/HeadlessBackend.h"
#include "platform/window/WindowSystem.h"

struct Recorded {
    uint32_t message;
    wnd::WParam wParam;
    wnd::LParam lParam;
};

class WindowTest : public ::testing::Test {
public:
    static WindowTest* current;
    std::vector<Recorded> seen;
    std::function<wnd::LResult(wnd::Handle, uint32_t, wnd::WParam, wnd::LParam)> onMessage;
    // Does not own the backend: SetBackend takes ownership of it.
    wnd::HeadlessBackend* backend = nullptr;
    wnd::Handle hwnd = nullptr;

    static wnd::LResult Proc(wnd::Handle h, uint32_t m, wnd::WParam w, wnd::LParam l) {
        current->seen.push_back({m, w, l});
        // When onMessage is set, its result is returned and DefWindowProc is not called, so a
        // handler that wants default behaviour must call it itself.
        if (current->onMessage) return current->onMessage(h, m, w, l);
        return wnd::DefWindowProc(h, m, w, l);
    }

    void SetUp() override {
        current = this;
        wnd::ResetWindowSystem();
        auto b = std::make_unique<wnd::HeadlessBackend>();
        backend = b.get();
        wnd::SetBackend(std::move(b));
        ASSERT_NE(wnd::RegisterClass({u"TestClass", &Proc, 0}), 0);
        hwnd = wnd::CreateWindow(u"TestClass", u"test", wnd::WS_VISIBLE | wnd::WS_CAPTION, 0, 10, 20, 640, 480);
        ASSERT_NE(hwnd, nullptr);
        seen.clear();
    }

    void TearDown() override {
        wnd::ResetWindowSystem();
        current = nullptr;
    }

    // Dispatches everything queued now; false when WM_QUIT came.
    bool Drain() {
        wnd::Msg m;
        while (wnd::PeekMessage(&m)) {
            if (m.message == wnd::WM_QUIT) return false;
            wnd::DispatchMessage(&m);
        }
        return true;
    }

    // Blocks until n sends are queued for this thread (each send wakes the backend).
    void WaitForQueuedSends(size_t n) {
        while (wnd::PendingSends() < n) backend->WaitInput(wnd::PendingSends() < n ? 1000 : 0);
    }

    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> r;
        for (auto& s : seen) r.push_back(s.message);
        return r;
    }
};
