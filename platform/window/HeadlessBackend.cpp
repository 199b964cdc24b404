/*
 * Stands in for a window system when there is no display. Window calls succeed without doing
 * anything, unless a script failed to load. Input comes from a timed script and from a probe's
 * live input file, and PollInput replays both through DeviceInput. One mutex guards the script
 * position, the live input, the probe folder and the last message box text; events are taken out
 * under it and played after it is released. WaitInput sleeps in poll on an eventfd that Wake
 * writes, and on the live input's change descriptor. Present targets keep frames in memory, can
 * pace them and copy them to the probe, and write the last frame as a PNG when destroyed.
 */
#include "platform/window/HeadlessBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/ErrorOutput.h"
#include "platform/core/FramePacer.h"
#include "platform/core/PlayProbe.h"
#include "platform/window/DeviceInput.h"
#include "platform/core/Text.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/window/WindowSystem.h"

namespace wnd {

// The eventfd never blocks. If it cannot be created, m_wakeFd stays -1: Wake then does nothing and
// WaitInput falls back to looking every LiveInput::kLookEveryMs.
HeadlessBackend::HeadlessBackend() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HeadlessBackend::~HeadlessBackend() {
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void HeadlessBackend::SetScript(InputScript script) {
    std::lock_guard<std::mutex> g(m_lock);
    m_script = std::move(script);
    // Clearing m_started restarts the script clock at the next PollInput, so a replaced script is
    // timed from that poll.
    m_next = 0;
    m_started = false;
}

void HeadlessBackend::SetProbe(const std::string& folder) {
    std::lock_guard<std::mutex> g(m_lock);
    m_probe = folder;
    // A live file that fails to open is only reported. The folder stays recorded, so frames still
    // reach the probe.
    if (!m_live.Open(folder + "/" + probe::kInputFile))
        WriteErrorLinef("meridalune: cannot read live input from %s", folder.c_str());
}

bool HeadlessBackend::ScriptFinished() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_next >= m_script.Events().size();
}

std::u16string HeadlessBackend::LastMessageBoxText() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_lastBox;
}

bool HeadlessBackend::CreateNativeWindow(Handle, const std::u16string&, int, int, int, int, bool, bool) {
    // A script error recorded earlier makes every window creation fail with that message, so
    // start-up stops.
    if (!m_scriptError.empty()) {
        WriteErrorLinef("meridalune: %s", m_scriptError.c_str());
        return false;
    }
    return true;
}

void HeadlessBackend::PollInput() {
    // Events are played outside the lock: they post to the window system.
    std::vector<InputEvent> live;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_live.IsOpen()) live = m_live.TakeDue(TimeGetTime());
    }
    for (const InputEvent& e : live) {
        int32_t x, y;
        // The pointer is read just before each event, so an event without its own position lands
        // where the previous one left the pointer.
        DeviceInput::LastPointer(&x, &y);
        InputScript::Play(e, x, y);
    }
    for (;;) {
        InputEvent e;
        {
            std::lock_guard<std::mutex> g(m_lock);
            uint32_t now = TimeGetTime();
            // Time zero is the first poll, not SetScript. With events at 0 and 500 ms, the first
            // plays on this poll and the second on the first poll at least 500 ms later.
            if (!m_started) {
                m_started = true;
                m_start = now;
            }
            const auto& ev = m_script.Events();
            // The subtraction is unsigned, so it stays right when the clock wraps. The loop plays
            // every due event, taking the lock once for each.
            if (m_next >= ev.size() || now - m_start < ev[m_next].atMs) return;
            e = ev[m_next++];
        }
        int32_t x, y;
        DeviceInput::LastPointer(&x, &y);
        InputScript::Play(e, x, y);
    }
}

uint32_t HeadlessBackend::UntilNextEvent() {
    std::lock_guard<std::mutex> g(m_lock);
    const uint32_t live = m_live.IsOpen() ? m_live.UntilNext(TimeGetTime()) : kInfinite;
    const auto& ev = m_script.Events();
    if (m_next >= ev.size()) return live;
    // Before the first poll the clock has not started, so 0 ends the wait at once and lets
    // PollInput start it.
    if (!m_started) return 0;
    uint32_t elapsed = TimeGetTime() - m_start;
    // With the next event at 500 ms and 320 ms elapsed, this gives 180, or less if a live event is
    // due sooner.
    return std::min(live, elapsed >= ev[m_next].atMs ? 0 : ev[m_next].atMs - elapsed);
}

void HeadlessBackend::WaitInput(uint32_t timeoutMs) {
    uint32_t t = std::min(timeoutMs, UntilNextEvent());
    // Without its eventfd a wake would go unseen: look again soon.
    if (m_wakeFd < 0) t = std::min<uint32_t>(t, LiveInput::kLookEveryMs);
    int changes;
    {
        std::lock_guard<std::mutex> g(m_lock);
        changes = m_live.ChangeFd();
    }
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {changes, POLLIN, 0}};  // a negative descriptor is passed over
    ++m_waits;
    // kInfinite becomes -1, which blocks; finite waits are capped at INT_MAX to fit poll's int
    // argument.
    if (poll(fds, 2, t == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(t, INT_MAX))) > 0 &&
        (fds[0].revents & POLLIN)) {
        uint64_t count;
        // Reading the eventfd resets its counter to zero, so several Wake calls before one wait
        // end only that wait.
        [[maybe_unused]] const ssize_t n = read(m_wakeFd, &count, sizeof count);
    }
}

void HeadlessBackend::Wake() {
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
}

int HeadlessBackend::MessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lastBox = text;
    }
    ++m_boxes;
    WriteErrorLinef("meridalune: [%s] %s", WideToUtf8(caption).c_str(), WideToUtf8(text).c_str());
    // Nobody can answer: take the first button.
    if ((flags & 0xF) == MB_YESNO) return IDYES;
    return IDOK;
}

namespace {
// Keeps the last frame and writes it out as a PNG picture when it goes away;
// hands every frame to a watching program's probe as well. Frames are shown at
// most 60 times a second, as a display of that rate would show them, unless
// the run is unpaced.
class PngOnCloseTarget : public MemoryPresentTarget {
public:
    PngOnCloseTarget(std::string path, const std::string& probeFolder, bool paced)
        : m_path(std::move(path)), m_paced(paced) {
        if (!probeFolder.empty() && m_probe.Open(probeFolder)) m_probing = true;
    }
    bool PresentFrame(const uint32_t* pixels, int width, int height, int pitch) override {
        // Pacing comes before the probe copy, so the probe sees frames at the paced rate.
        if (m_paced) m_pacer.WaitFrame();
        if (m_probing) m_probe.Publish(pixels, width, height, pitch);
        return MemoryPresentTarget::PresentFrame(pixels, width, height, pitch);
    }
    bool RepeatFrame() override {
        // Unpaced, every frame is drawn and handed over as before.
        if (!m_paced || !MemoryPresentTarget::RepeatFrame()) return false;
        m_pacer.WaitFrame();
        if (m_probing) m_probe.Repeat();
        return true;
    }
    ~PngOnCloseTarget() override {
        // Without a path, or before any frame was presented, nothing is written.
        if (m_path.empty() || FrameCount() == 0) return;
        // Success is what was asked for, so only a trace line tells of it.
        if (WritePng(m_path))
            DebugPrintf(u"last frame written to %s\n", m_path);
        else
            WriteErrorLinef("meridalune: cannot write the last frame to %s", m_path.c_str());
    }

private:
    std::string m_path;
    bool m_paced;
    FramePacer m_pacer;
    probe::FrameWriter m_probe;
    bool m_probing = false;
};
}  // namespace

std::unique_ptr<IPresentTarget> HeadlessBackend::CreatePresentTarget(Handle) {
    const char* path = std::getenv("MERIDALUNE_FRAME_PNG");
    std::string probeFolder;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The probe folder is copied under the lock, because SetProbe may change it from another
        // thread.
        probeFolder = m_probe;
    }
    const char* unpaced = std::getenv("MERIDALUNE_UNPACED");
    // Pacing is off only for a non-empty value other than "0": "1" or "yes" turns it off, while ""
    // or "0" keeps it on.
    const bool paced = !unpaced || !*unpaced || std::string(unpaced) == "0";
    return std::make_unique<PngOnCloseTarget>(path ? path : "", probeFolder, paced);
}

}  // namespace wnd
