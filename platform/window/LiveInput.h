#pragma once
// Input that a watching program feeds a headless run while it runs: lines in
// the form of the scripted input, appended to a file. Each batch of whole lines
// read is played from the moment it is read, after what came before it ("wait"
// lines space its events out as in a script). A watch on the file tells when
// it may have grown, so a waiting program needs no look at it in between.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Sync.h"
#include "platform/window/InputScript.h"

namespace wnd {

class LiveInput {
public:
    LiveInput() = default;
    ~LiveInput();
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;

    // Opens (or makes) the file and reads it from its present end.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Reads what was appended and returns the events due by now (program
    // milliseconds). A batch that does not parse is reported on stderr and dropped.
    std::vector<InputEvent> TakeDue(uint32_t now);
    // Milliseconds until the next event is due, kInfinite when none waits; at
    // most kLookEveryMs when the file could not be watched.
    uint32_t UntilNext(uint32_t now) const;
    // Readable when the file may have grown since the last TakeDue; -1 when it
    // is not watched.
    int ChangeFd() const { return m_watch; }

    static constexpr uint32_t kLookEveryMs = 20;

private:
    void ReadAppended(uint32_t now);

    struct Due {
        uint32_t at;
        InputEvent event;
    };
    int m_fd = -1;
    int m_watch = -1;  // inotify, for the file's changes
    std::string m_partial;  // the start of a line not yet ended
    std::deque<Due> m_events;
};

}  // namespace wnd
