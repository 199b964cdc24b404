#pragma once
// A motion device on the far side of a pseudo-terminal: the driver opens the
// terminal's device path, and a thread on the controlling side records every
// byte it receives and answers as told. The terminal passes bytes on through
// the kernel's work queue, so tests wait for what they look at to arrive
// (WaitReceived, WaitQueued) rather than for a fixed time.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace menutest {

class PtyDevice {
public:
    enum class Mode { Answer, Silent, Garbage };

    // How long a test waits for bytes that should come: only a broken driver
    // or terminal ever waits this long.
    static constexpr std::chrono::seconds kArrivalLimit{30};

    explicit PtyDevice(Mode mode = Mode::Answer) : mode(mode) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            const char* name = ::ptsname(master);
            if (name) path = name;
        }
        // A look at the driver's side of the line (opened before the driver
        // takes the terminal for itself); it never reads.
        if (!path.empty()) watch = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        thread = std::thread([this] { Serve(); });
    }
    ~PtyDevice() {
        stop = true;
        thread.join();
        if (watch >= 0) ::close(watch);
        if (master >= 0) ::close(master);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    bool Ok() const { return master >= 0 && !path.empty() && watch >= 0; }
    const std::string& Path() const { return path; }
    void SetMode(Mode m) { mode = m; }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    // What was received once at least count bytes have come (or the limit passed).
    std::string WaitReceived(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, kArrivalLimit, [&] { return received.size() >= count; });
        return received;
    }
    // Waits until at least count bytes sent by the device wait on the driver's
    // side of the line; false when they did not come within the limit.
    bool WaitQueued(int count) {
        const auto limit = std::chrono::steady_clock::now() + kArrivalLimit;
        for (;;) {
            int queued = 0;
            if (::ioctl(watch, FIONREAD, &queued) == 0 && queued >= count) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            // Nothing signals the queue's growth: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void ClearReceived() {
        std::lock_guard<std::mutex> lock(mutex);
        received.clear();
    }
    // Bytes the device sends unasked.
    void Send(const std::string& bytes) {
        if (::write(master, bytes.data(), bytes.size()) < 0) return;
    }

private:
    void Serve() {
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            if (!(p.revents & POLLIN)) {
                // Nobody holds the terminal open: wait for the next opener.
                ::usleep(2000);
                continue;
            }
            char buffer[256];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                received.append(buffer, size_t(n));
            }
            arrived.notify_all();
            if (mode == Mode::Answer) Send("OK");
            if (mode == Mode::Garbage) {
                std::string noise;
                for (int i = 0; i < 40; ++i) noise.push_back(char((i * 73 + 11) & 0xFF));
                Send(noise);
            }
        }
    }

    int master = -1;
    int watch = -1;
    std::string path;
    std::atomic<Mode> mode;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable arrived;
    std::string received;
    std::thread thread;
};

}  // namespace menutest
