#pragma once
// Input that a watching program feeds a headless run while it runs: lines in
// the form of the scripted input, appended to a file. Each batch of whole lines
// read is played from the moment it is read, after what came before it ("wait"
// lines space its events out as in a script).

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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
    // Milliseconds until the next event is due, or until the file should be
    // looked at again.
    uint32_t UntilNext(uint32_t now) const;

    static constexpr uint32_t kLookEveryMs = 20;

private:
    void ReadAppended(uint32_t now);

    struct Due {
        uint32_t at;
        InputEvent event;
    };
    int m_fd = -1;
    std::string m_partial;  // the start of a line not yet ended
    std::deque<Due> m_events;
};

}  // namespace wnd
