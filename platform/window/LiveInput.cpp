/*
 * Reads whole lines appended to a file, parses each batch as scripted input and queues its events
 * at absolute program times. TakeDue first drains what the file gained and then hands over the
 * events whose time has come, while UntilNext tells a waiting loop how long it may sleep. Open
 * sets up the file and the optional inotify descriptor once, and the destructor closes both.
 */
#include "platform/window/LiveInput.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

#include "platform/core/ErrorOutput.h"

namespace wnd {

LiveInput::~LiveInput() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_watch >= 0) ::close(m_watch);
}

bool LiveInput::Open(const std::string& path) {
    if (m_fd >= 0) return true;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    ::lseek(m_fd, 0, SEEK_END);
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without a watch the reader still works, because UntilNext then caps every wait at
    // kLookEveryMs and the file gets polled.
    if (m_watch >= 0 && ::inotify_add_watch(m_watch, path.c_str(), IN_MODIFY) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    return true;
}

void LiveInput::ReadAppended(uint32_t now) {
    if (m_fd < 0) return;
    char buffer[4096];
    // The changes told so far are read first: a write after this tells again.
    if (m_watch >= 0)
        while (::read(m_watch, buffer, sizeof buffer) > 0) {
        }
    std::string text;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        m_partial.append(buffer, size_t(n));
        // Only text up to the last newline is taken, and the unfinished tail waits in m_partial.
        // For example, "key A\nwai" passes "key A\n" on and keeps "wai".
        const size_t end = m_partial.rfind('\n');
        if (end == std::string::npos) continue;
        text += m_partial.substr(0, end + 1);
        m_partial.erase(0, end + 1);
    }
    if (text.empty()) return;
    InputScript batch;
    std::string error;
    if (!batch.Parse(text, &error)) {
        WriteErrorLinef("meridalune: live input dropped: %s", error.c_str());
        return;
    }
    // After the events still waiting, else from now.
    const uint32_t base = m_events.empty() ? now : std::max(now, m_events.back().at);
    for (const InputEvent& e : batch.Events()) m_events.push_back({base + e.atMs, e});
}

std::vector<InputEvent> LiveInput::TakeDue(uint32_t now) {
    ReadAppended(now);
    std::vector<InputEvent> due;
    // The signed difference keeps this right across a wrap of the millisecond counter. With the
    // event at 5 and now at 3, now - at reads as -2, so the event is not yet due.
    while (!m_events.empty() && int32_t(now - m_events.front().at) >= 0) {
        due.push_back(m_events.front().event);
        m_events.pop_front();
    }
    return due;
}

uint32_t LiveInput::UntilNext(uint32_t now) const {
    const uint32_t look = m_watch >= 0 ? kInfinite : kLookEveryMs;
    if (m_events.empty()) return look;
    const int32_t left = int32_t(m_events.front().at - now);
    return left <= 0 ? 0 : std::min<uint32_t>(uint32_t(left), look);
}

}  // namespace wnd
