/*
 * Drives a motion device over a serial line. Each of kPortCount indexes holds a path, /dev/ttyS0
 * and on by default, which SetPortPath may replace only with a name that passes the serial-device
 * check. Open checks the path again and opens the character device as a raw 9600-baud 8N1 line
 * with exclusive use; Write and Read then move bytes with non-blocking calls bounded by waitMs.
 * SendCommand pairs one write with one read of whatever reply is queued. StopAndClose sends stop
 * before closing and also runs on destruction.
 */
#include "SystemMenu/SomConPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MENU {

namespace {
constexpr int kReplyBufferSize = 256;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SomConPort::SomConPort() {
    for (int i = 0; i < kPortCount; ++i) paths[i] = "/dev/ttyS" + std::to_string(i);
}

SomConPort::~SomConPort() { StopAndClose(); }

// A path counts only as a known family prefix followed by 1 to 3 decimal digits; with a family
// /dev/ttyS, /dev/ttyS12 passes but /dev/ttyS and /dev/ttyS1a do not.
bool SomConPort::IsSerialDevicePath(const std::string& path) const {
    std::vector<std::string> all = families;
    // Runs against a pseudo-terminal name its family in the environment (the
    // user's own, which no game data can set), several separated by ':'.
    if (const char* extra = std::getenv("MERIDALUNE_SERIAL_DEVICES")) {
        const std::string list = extra;
        // Empty pieces between colons are skipped, and the loop ends after the piece past the last
        // colon.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) all.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const std::string& family : all) {
        if (path.size() <= family.size() || path.compare(0, family.size(), family) != 0) continue;
        const std::string number = path.substr(family.size());
        if (number.size() <= 3 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

bool SomConPort::SetPortPath(int index, const std::string& path) {
    if (index < 0 || index >= kPortCount || (!path.empty() && !IsSerialDevicePath(path))) return false;
    paths[index] = path;
    return true;
}

const std::string& SomConPort::PortPath(int index) const {
    static const std::string kNone;
    return index >= 0 && index < kPortCount ? paths[index] : kNone;
}

bool SomConPort::Open(int index) {
    Close();
    if (index < 0 || index >= kPortCount) return false;
    const std::string& path = paths[index];
    // A serial device by name and by kind, before it is opened for writing.
    struct stat st {};
    // lstat does not follow links and O_NOFOLLOW refuses them, so a symlink never passes as the
    // character device.
    if (!IsSerialDevicePath(path) || ::lstat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // An existing device only (no creation), never our controlling terminal.
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    if (!::isatty(fd)) {
        Close();
        return false;
    }
    ::ioctl(fd, TIOCEXCL);  // no sharing; a refusal leaves the port usable
    termios line{};
    if (::tcgetattr(fd, &line) != 0) return false;
    // A raw line: the device's bytes pass untouched, as on a bare serial port.
    ::cfmakeraw(&line);
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    line.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    // VMIN and VTIME of 0 make a read return at once with whatever is queued, leaving all waiting
    // to poll.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

void SomConPort::Close() {
    if (fd >= 0) {
        ::ioctl(fd, TIOCNXCL);  // the next opener may take the port
        ::close(fd);
    }
    fd = -1;
}

bool SomConPort::WaitReady(short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        // A negative time left is clamped to 0, so poll checks readiness only once; an interrupted
        // poll retries with the same timeout.
        int r = ::poll(&p, 1, std::max(timeoutMs, 0));
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & events) != 0;
    }
}

bool SomConPort::Write(const char* bytes, int count) {
    if (fd < 0 || !bytes || count < 0) return false;
    // One deadline covers the whole write. A partial write continues from where it stopped, and
    // each EAGAIN waits for writability for the time left.
    const int64_t deadline = NowMs() + waitMs;
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!WaitReady(POLLOUT, int(deadline - NowMs()))) return false;
    }
    return true;
}

bool SomConPort::Read(char* buffer, int capacity) {
    if (fd < 0 || !buffer || capacity <= 0) return false;
    if (!WaitReady(POLLIN, waitMs)) return false;
    int queued = 0;
    // Reads only what FIONREAD reports as queued at that moment, capped at capacity, so any reply
    // still arriving is left unread.
    if (::ioctl(fd, FIONREAD, &queued) != 0 || queued <= 0) return false;
    const int wanted = std::min(queued, capacity);
    const int64_t deadline = NowMs() + waitMs;
    int done = 0;
    while (done < wanted) {
        ssize_t n = ::read(fd, buffer + done, size_t(wanted - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (!WaitReady(POLLIN, int(deadline - NowMs()))) return false;
    }
    return true;
}

bool SomConPort::SendCommand(const char* command, int length, char* out, int outCapacity) {
    if (!Write(command, length)) return false;
    char reply[kReplyBufferSize] = {};
    if (!Read(reply, kReplyCapacity)) return false;
    if (out && outCapacity > 0) {
        std::memset(out, 0, size_t(outCapacity));
        std::memcpy(out, reply, size_t(std::min(outCapacity, kReplyBufferSize)));
    }
    return true;
}

bool SomConPort::SendMove(int value, char* out, int outCapacity) {
    char command[8] = {};
    // The command is 's' followed by two lowercase hex digits of the value's low byte; value 300
    // sends s2c, three bytes without a terminator.
    std::snprintf(command, sizeof command, "s%02x", unsigned(value) & 0xFFu);
    return SendCommand(command, 3, out, outCapacity);
}

bool SomConPort::SendStop(char* out, int outCapacity) {
    return SendCommand("b", 1, out, outCapacity);
}

void SomConPort::StopAndClose() {
    SendStop();
    Close();
}

bool SomConPort::Reopen(int index) {
    StopAndClose();
    return Open(index);
}

}  // namespace MENU
