// Preloaded into the real program by the tests of a slow disk (a USB stick, a
// disk under a large copy): every fsync the program makes takes longer, at
// exactly the write it belongs to.
//
//   MERIDALUNE_TEST_SLOW_DISK  "<ms>" or "<ms>:<name>": each fsync and
//                              fdatasync of a file whose name begins with
//                              <name> (of every file and folder without one)
//                              takes <ms> milliseconds more, before it goes
//                              on to the disk.
// Each held call says so on stderr: "test hook: fsync of <file name> held
// <ms> ms".
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/frame/app/hook/PreloadedHook.h"

namespace {

struct Plan {
    long ms = 0;
    std::string name;
};

const Plan& ThePlan() {
    static const Plan plan = [] {
        Plan p;
        if (const char* v = std::getenv("MERIDALUNE_TEST_SLOW_DISK")) {
            char* end = nullptr;
            p.ms = std::strtol(v, &end, 10);
            if (end && *end == ':') p.name = end + 1;
        }
        return p;
    }();
    return plan;
}

// The name of the file behind the descriptor, without its folder.
std::string FileName(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string full(path, size_t(n));
    return full.substr(full.find_last_of('/') + 1);
}

void Hold(int fd) {
    const Plan& plan = ThePlan();
    if (plan.ms <= 0) return;
    const std::string name = FileName(fd);
    if (name.rfind(plan.name, 0) != 0) return;
    std::fprintf(stderr, "test hook: fsync of %s held %ld ms\n", name.c_str(), plan.ms);
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += plan.ms / 1000;
    until.tv_nsec += (plan.ms % 1000) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

extern "C" {

int fsync(int fd) {
    Hold(fd);
    return hook::Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    Hold(fd);
    return hook::Real<int (*)(int)>("fdatasync")(fd);
}

}  // extern "C"
