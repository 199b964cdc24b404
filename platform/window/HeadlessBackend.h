#pragma once
// The backend without a display: windows exist only as records, input comes from
// DeviceInput calls (tests) or from a scripted input file, message boxes go to
// stderr, and presented pictures go to memory.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/core/Sync.h"
#include "platform/window/InputScript.h"
#include "platform/window/LiveInput.h"
#include "platform/window/WindowBackend.h"

namespace wnd {

class HeadlessBackend : public IWindowBackend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // Plays the script's events from the first poll on, by the program clock.
    void SetScript(InputScript script);
    // A script that could not be loaded: windows cannot be created, so start-up
    // fails with that reason instead of running without its input.
    void SetScriptError(std::string error) { m_scriptError = std::move(error); }
    bool ScriptFinished() const;
    // A watching program's folder (platform/core/PlayProbe.h): input lines are
    // read from its input file while the run lasts, and every frame presented
    // is copied to its frame file.
    void SetProbe(const std::string& folder);
    void SetScreenSize(Point size) { m_screen = size; }
    // Message boxes shown so far, and the text of the last one.
    int MessageBoxCount() const { return m_boxes.load(); }
    std::u16string LastMessageBoxText() const;
    bool CursorVisible() const { return m_cursorVisible.load(); }
    bool ScreenSaverEnabled() const { return m_screenSaver.load(); }

    const char* Name() const override { return "headless"; }
    bool CreateNativeWindow(Handle h, const std::u16string& title, int x, int y, int width, int height,
                            bool visible, bool decorated) override;
    void DestroyNativeWindow(Handle) override {}
    void SetTitle(Handle, const std::u16string&) override {}
    void SetVisible(Handle, bool, bool) override {}
    void SetGeometry(Handle, int, int, int, int) override {}
    void SetDecorated(Handle, bool) override {}
    void PollInput() override;
    // Waits for a wake, the next scripted event, a change of the live input
    // file or the time-out, whichever comes first.
    void WaitInput(uint32_t timeoutMs) override;
    void Wake() override;
    // Waits begun so far (tests count the wake-ups).
    uint64_t Waits() const { return m_waits.load(); }
    Point GetScreenSize() override { return m_screen; }
    void SetCursorVisible(bool visible) override { m_cursorVisible = visible; }
    int MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) override;
    void SetScreenSaverEnabled(bool enabled) override { m_screenSaver = enabled; }
    // Frames go to memory; with MERIDALUNE_FRAME_PNG set, the last one is written
    // to that file when the target is destroyed; with a probe, each one is
    // copied to the probe's frame file too. Frames are paced to 60 a second
    // (FramePacer.h: only while the program clock is the real one), and an
    // unchanged frame is shown again without being drawn; with
    // MERIDALUNE_UNPACED set to a value other than 0, every frame is drawn and
    // handed over as fast as the program makes them.
    std::unique_ptr<IPresentTarget> CreatePresentTarget(Handle h) override;

private:
    // Milliseconds until the next scripted event, kInfinite when none is left.
    uint32_t UntilNextEvent();

    int m_wakeFd = -1;  // an eventfd: written by Wake, read by the wait it ends
    std::atomic<uint64_t> m_waits{0};
    mutable std::mutex m_lock;
    InputScript m_script;
    size_t m_next = 0;
    bool m_started = false;
    uint32_t m_start = 0;
    std::string m_scriptError;
    LiveInput m_live;
    std::string m_probe;
    Point m_screen{1920, 1080};
    std::atomic<int> m_boxes{0};
    std::u16string m_lastBox;
    std::atomic<bool> m_cursorVisible{true};
    std::atomic<bool> m_screenSaver{true};
};

}  // namespace wnd
