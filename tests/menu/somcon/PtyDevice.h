#pragma once
// A motion device on the far side of a pseudo-terminal: the driver opens the
// terminal's device path, and a thread on the controlling side records every
// byte it receives and answers as told.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace menutest {

class PtyDevice {
public:
    enum class Mode { Answer, Silent, Garbage };

    explicit PtyDevice(Mode mode = Mode::Answer) : mode(mode) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            const char* name = ::ptsname(master);
            if (name) path = name;
        }
        thread = std::thread([this] { Serve(); });
    }
    ~PtyDevice() {
        stop = true;
        thread.join();
        if (master >= 0) ::close(master);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    bool Ok() const { return master >= 0 && !path.empty(); }
    const std::string& Path() const { return path; }
    void SetMode(Mode m) { mode = m; }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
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
            if (mode == Mode::Answer) Send("OK");
            if (mode == Mode::Garbage) {
                std::string noise;
                for (int i = 0; i < 40; ++i) noise.push_back(char((i * 73 + 11) & 0xFF));
                Send(noise);
            }
        }
    }

    int master = -1;
    std::string path;
    std::atomic<Mode> mode;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string received;
    std::thread thread;
};

}  // namespace menutest
