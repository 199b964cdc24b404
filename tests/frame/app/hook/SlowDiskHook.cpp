// Preloaded into the real program by the tests of a slow disk (a USB stick, a
// disk under a large copy, a network folder, one that stopped answering):
// the program's calls to the disk take longer, at exactly the file they are
// for.
//
//   MERIDALUNE_TEST_SLOW_DISK  "<ms>" or "<ms>:<name>": each fsync and
//                              fdatasync of a file whose name begins with
//                              <name> (of every file and folder without one)
//                              takes <ms> milliseconds more, before it goes
//                              on to the disk; "never" in place of <ms>: it
//                              never returns.
//   MERIDALUNE_TEST_SLOW_OPEN  "<ms>:<name>": each open of the file named
//                              <name> (its name without its folder) takes
//                              <ms> milliseconds more.
//   MERIDALUNE_TEST_ARM        a file: nothing is held until it exists (a
//                              test creates it at the moment of its choice).
// Each held call says so on stderr: "test hook: fsync of <file name> held
// <ms> ms", "test hook: fsync of <file name> never returns", "test hook: open
// of <file name> held <ms> ms".
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/frame/app/hook/PreloadedHook.h"

namespace {

constexpr long kNever = -1;

struct Plan {
    long ms = 0;  // kNever: never returns
    std::string name;
};

// "<ms>" or "<ms>:<name>", or "never..." in place of <ms>.
Plan ReadPlan(const char* variable) {
    Plan p;
    const char* v = std::getenv(variable);
    if (!v) return p;
    const char* rest = v;
    if (std::strncmp(v, "never", 5) == 0) {
        p.ms = kNever;
        rest = v + 5;
    } else {
        char* end = nullptr;
        p.ms = std::strtol(v, &end, 10);
        rest = end;
    }
    if (rest && *rest == ':') p.name = rest + 1;
    return p;
}

const Plan& SyncPlan() {
    static const Plan plan = ReadPlan("MERIDALUNE_TEST_SLOW_DISK");
    return plan;
}

const Plan& OpenPlan() {
    static const Plan plan = ReadPlan("MERIDALUNE_TEST_SLOW_OPEN");
    return plan;
}

bool Armed() {
    const char* arm = std::getenv("MERIDALUNE_TEST_ARM");
    return !arm || access(arm, F_OK) == 0;
}

std::string WithoutFolder(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The name of the file behind the descriptor, without its folder.
std::string FileName(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return {};
    return WithoutFolder(std::string(path, size_t(n)));
}

void SleepMs(long ms) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// Holds the call `what` of the file `name` as the plan says.
void Hold(const Plan& plan, const char* what, const std::string& name) {
    if (plan.ms == 0 || !Armed()) return;
    if (plan.ms == kNever) {
        std::fprintf(stderr, "test hook: %s of %s never returns\n", what, name.c_str());
        for (;;) pause();
    }
    std::fprintf(stderr, "test hook: %s of %s held %ld ms\n", what, name.c_str(), plan.ms);
    SleepMs(plan.ms);
}

void HoldSync(int fd) {
    const Plan& plan = SyncPlan();
    if (plan.ms == 0) return;
    const std::string name = FileName(fd);
    if (name.rfind(plan.name, 0) == 0) Hold(plan, "fsync", name);
}

void HoldOpen(const char* path) {
    const Plan& plan = OpenPlan();
    if (plan.ms == 0 || !path) return;
    const std::string name = WithoutFolder(path);
    if (name == plan.name) Hold(plan, "open", name);
}

// The mode argument, where the flags say there is one.
mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    HoldSync(fd);
    return hook::Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    HoldSync(fd);
    return hook::Real<int (*)(int)>("fdatasync")(fd);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    HoldOpen(path);
    return hook::Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    HoldOpen(path);
    return hook::Real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

}  // extern "C"
