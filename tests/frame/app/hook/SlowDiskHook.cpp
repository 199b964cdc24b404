// Preloaded into the real program by the tests of a slow disk (a USB stick, a
// disk under a large copy, a network folder, one that stopped answering):
// the program's calls to the disk take longer, at exactly the file they are
// for.
//
// Each variable holds a plan, "<ms>:<name>": each call of its kind for the
// file of that name (its name without its folder) takes <ms> milliseconds
// more, before it goes on to the disk; "never" in place of <ms>: it never
// returns. A <name> that ends in '*' stands for every name that begins with
// the text before it ("Config.DAT*": the settings file and its temporary
// files); without a name the plan holds every file.
//
//   MERIDALUNE_TEST_SLOW_DISK    each fsync and fdatasync; here <name> stands
//                                for every name that begins with it, with or
//                                without '*' ("<ms>" alone: every file and
//                                folder).
//   MERIDALUNE_TEST_SLOW_OPEN    each open.
//   MERIDALUNE_TEST_SLOW_STAT    each lookup of the name: stat, lstat,
//                                fstatat and their 64-bit names (a state read
//                                through a descriptor, fstat, is none).
//   MERIDALUNE_TEST_SLOW_READ    each read and pread of a descriptor open on
//                                the file.
//   MERIDALUNE_TEST_SLOW_WRITE   each write and pwrite of one.
//   MERIDALUNE_TEST_SLOW_RENAME  each rename, renameat and renameat2 to or
//                                from the name.
//   MERIDALUNE_TEST_SLOW_LIST    each listing of the folder of that name: its
//                                opendir, and the readdir that reads the
//                                folder again to find its end (held once the
//                                disk answered).
//   MERIDALUNE_TEST_SLOW_SEEK    each lseek of a descriptor open on the file.
//   MERIDALUNE_TEST_SLOW_CLOSE   each close of one.
//   MERIDALUNE_TEST_ARM          a file: nothing is held until it exists (a
//                                test creates it at the moment of its choice).
// Each held call says so on stderr: "test hook: <call> of <name> held <ms>
// ms" or "test hook: <call> of <name> never returns", where <call> is the
// function called (fsync, open, lstat, read, rename, opendir, readdir...),
// followed by " (from <t> ms)": the moment the call began, in milliseconds
// of the monotonic clock (a test's steady clock), so that a test times what
// follows from there, however late it reads the line.
//
// The calls held run on every thread of the program, in signal handlers too
// (a write of the error output): the hook allocates nothing, takes no lock and
// calls only functions safe there once the library is loaded. A call the hook
// itself makes (its own line on stderr) is never held.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tests/frame/app/hook/PreloadedHook.h"

namespace {

constexpr long kNever = -1;
constexpr size_t kNameBytes = 256;

struct Plan {
    long ms = 0;          // 0: nothing held; kNever: never returns
    bool prefix = false;  // the name stands for every name that begins with it
    char name[kNameBytes] = {};
};

enum PlanKind { kSync, kOpen, kStat, kRead, kWrite, kRename, kList, kSeek, kClose, kPlans };

constexpr const char* kVariables[kPlans] = {
    "MERIDALUNE_TEST_SLOW_DISK", "MERIDALUNE_TEST_SLOW_OPEN",   "MERIDALUNE_TEST_SLOW_STAT",
    "MERIDALUNE_TEST_SLOW_READ", "MERIDALUNE_TEST_SLOW_WRITE",  "MERIDALUNE_TEST_SLOW_RENAME",
    "MERIDALUNE_TEST_SLOW_LIST", "MERIDALUNE_TEST_SLOW_SEEK",   "MERIDALUNE_TEST_SLOW_CLOSE",
};

// Read once as the library loads; before that nothing is held.
Plan g_plans[kPlans];
char g_arm[PATH_MAX];

// The calls of the hook's own, which are never held. (Of the program's first
// thread block of TLS: using it allocates nothing.)
[[gnu::tls_model("initial-exec")]] thread_local bool t_inHook = false;

// "<ms>" or "<ms>:<name>", or "never..." in place of <ms>.
void ReadPlan(PlanKind kind) {
    Plan& p = g_plans[kind];
    const char* v = std::getenv(kVariables[kind]);
    if (!v) return;
    const char* rest = v;
    if (std::strncmp(v, "never", 5) == 0) {
        p.ms = kNever;
        rest = v + 5;
    } else {
        char* end = nullptr;
        p.ms = std::strtol(v, &end, 10);
        rest = end;
    }
    if (rest && *rest == ':') std::strncpy(p.name, rest + 1, kNameBytes - 1);
    size_t length = std::strlen(p.name);
    p.prefix = kind == kSync || length == 0 || p.name[length - 1] == '*';
    if (length > 0 && p.name[length - 1] == '*') p.name[--length] = '\0';
}

bool Matches(const Plan& plan, const char* name) {
    if (plan.prefix) return std::strncmp(name, plan.name, std::strlen(plan.name)) == 0;
    return std::strcmp(name, plan.name) == 0;
}

bool Armed() { return g_arm[0] == '\0' || access(g_arm, F_OK) == 0; }

// The last name of a path, without the separators after it, into out.
void NameOfPath(const char* path, char (&out)[kNameBytes]) {
    out[0] = '\0';
    if (!path) return;
    size_t end = std::strlen(path);
    while (end > 1 && path[end - 1] == '/') --end;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/') --start;
    const size_t length = end - start < kNameBytes - 1 ? end - start : kNameBytes - 1;
    std::memcpy(out, path + start, length);
    out[length] = '\0';
}

// Appends text to a line being made in buffer, as far as it goes.
void Append(char* buffer, size_t size, size_t* used, const char* text) {
    while (*text && *used + 1 < size) buffer[(*used)++] = *text++;
    buffer[*used] = '\0';
}

void AppendNumber(char* buffer, size_t size, size_t* used, unsigned long value) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    Append(buffer, size, used, text);
}

// The name of the file behind the descriptor, without its folder.
void NameOfDescriptor(int fd, char (&out)[kNameBytes]) {
    char link[40];
    size_t used = 0;
    Append(link, sizeof link, &used, "/proc/self/fd/");
    AppendNumber(link, sizeof link, &used, static_cast<unsigned long>(fd));
    char path[PATH_MAX];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    NameOfPath(path, out);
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

template <class F>
F Real(const char* name);

// Holds the call `what` of the file `name` as the plan says.
void Hold(const Plan& plan, const char* what, const char* name) {
    timespec began{};
    clock_gettime(CLOCK_MONOTONIC, &began);
    char line[kNameBytes + 120];
    size_t used = 0;
    Append(line, sizeof line, &used, "test hook: ");
    Append(line, sizeof line, &used, what);
    Append(line, sizeof line, &used, " of ");
    Append(line, sizeof line, &used, name);
    if (plan.ms == kNever) {
        Append(line, sizeof line, &used, " never returns");
    } else {
        Append(line, sizeof line, &used, " held ");
        AppendNumber(line, sizeof line, &used, static_cast<unsigned long>(plan.ms));
        Append(line, sizeof line, &used, " ms");
    }
    Append(line, sizeof line, &used, " (from ");
    AppendNumber(line, sizeof line, &used,
                 static_cast<unsigned long>(began.tv_sec) * 1000 + static_cast<unsigned long>(began.tv_nsec) / 1000000);
    Append(line, sizeof line, &used, " ms)\n");
    Real<ssize_t (*)(int, const void*, size_t)>("write")(2, line, used);
    if (plan.ms == kNever)
        for (;;) pause();
    SleepMs(plan.ms);
}

// The hook's part of one call, before the real one (or after it, where the
// disk is seen to answer): nothing for a call of its own or without a plan.
// The call's error number is left as it was.
class Call {
public:
    explicit Call(PlanKind kind) : m_plan(g_plans[kind]), m_mine(t_inHook), m_errno(errno) {
        if (!m_mine) t_inHook = true;
    }
    ~Call() {
        if (!m_mine) t_inHook = false;
        errno = m_errno;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Each holds the call when the file named is the plan's; true when it did.
    bool Path(const char* what, const char* path) {
        if (!Wanted()) return false;
        char name[kNameBytes];
        NameOfPath(path, name);
        return Held(what, name);
    }
    bool Descriptor(const char* what, int fd) {
        if (!Wanted()) return false;
        char name[kNameBytes];
        NameOfDescriptor(fd, name);
        return Held(what, name);
    }
    // A call relative to a folder's descriptor: the path's own name, or the
    // descriptor's when the path is empty.
    bool At(const char* what, int dirfd, const char* path) {
        return path && *path ? Path(what, path) : Descriptor(what, dirfd);
    }

private:
    bool Wanted() const { return !m_mine && m_plan.ms != 0; }
    bool Held(const char* what, const char* name) {
        if (!Matches(m_plan, name) || !Armed()) return false;
        Hold(m_plan, what, name);
        return true;
    }

    const Plan& m_plan;
    bool m_mine;
    int m_errno;
};

// The real functions, each looked up once (all of them as the library loads).
enum RealKind {
    kRealFsync, kRealFdatasync, kRealOpen, kRealOpen64, kRealStat, kRealStat64, kRealLstat, kRealLstat64,
    kRealFstatat, kRealFstatat64, kRealRead, kRealPread, kRealPread64, kRealWrite, kRealPwrite, kRealPwrite64,
    kRealRename, kRealRenameat, kRealRenameat2, kRealOpendir, kRealReaddir, kRealReaddir64, kRealLseek,
    kRealLseek64, kRealClose, kReals,
};
constexpr const char* kRealNames[kReals] = {
    "fsync", "fdatasync", "open",    "open64",  "stat",     "stat64",   "lstat",     "lstat64",
    "fstatat", "fstatat64", "read",  "pread",   "pread64",  "write",    "pwrite",    "pwrite64",
    "rename", "renameat",  "renameat2", "opendir", "readdir", "readdir64", "lseek", "lseek64",
    "close",
};
std::atomic<void*> g_real[kReals];

int RealIndex(const char* name) {
    for (int i = 0; i < kReals; ++i)
        if (std::strcmp(kRealNames[i], name) == 0) return i;
    return -1;
}

template <class F>
F Real(const char* name) {
    const int i = RealIndex(name);
    void* f = g_real[i].load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<void*>(hook::Real<F>(name));
        g_real[i].store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

[[gnu::constructor]] void Load() {
    for (int i = 0; i < kReals; ++i) g_real[i] = reinterpret_cast<void*>(hook::Real<void (*)()>(kRealNames[i]));
    for (int kind = 0; kind < kPlans; ++kind) ReadPlan(PlanKind(kind));
    if (const char* arm = std::getenv("MERIDALUNE_TEST_ARM")) std::strncpy(g_arm, arm, sizeof g_arm - 1);
}

// The mode argument, where the flags say there is one.
mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    Call(kSync).Descriptor("fsync", fd);
    return Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    Call(kSync).Descriptor("fdatasync", fd);
    return Real<int (*)(int)>("fdatasync")(fd);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Call(kOpen).Path("open", path);
    return Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Call(kOpen).Path("open", path);
    return Real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int stat(const char* path, struct stat* st) {
    Call(kStat).Path("stat", path);
    return Real<int (*)(const char*, struct stat*)>("stat")(path, st);
}

int stat64(const char* path, struct stat64* st) {
    Call(kStat).Path("stat", path);
    return Real<int (*)(const char*, struct stat64*)>("stat64")(path, st);
}

int lstat(const char* path, struct stat* st) {
    Call(kStat).Path("lstat", path);
    return Real<int (*)(const char*, struct stat*)>("lstat")(path, st);
}

int lstat64(const char* path, struct stat64* st) {
    Call(kStat).Path("lstat", path);
    return Real<int (*)(const char*, struct stat64*)>("lstat64")(path, st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    Call(kStat).At("fstatat", dirfd, path);
    return Real<int (*)(int, const char*, struct stat*, int)>("fstatat")(dirfd, path, st, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
    Call(kStat).At("fstatat", dirfd, path);
    return Real<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(dirfd, path, st, flags);
}

ssize_t read(int fd, void* buffer, size_t size) {
    Call(kRead).Descriptor("read", fd);
    return Real<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
    Call(kRead).Descriptor("pread", fd);
    return Real<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, size, at);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t at) {
    Call(kRead).Descriptor("pread", fd);
    return Real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, buffer, size, at);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    Call(kWrite).Descriptor("write", fd);
    return Real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
    Call(kWrite).Descriptor("pwrite", fd);
    return Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buffer, size, at);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t at) {
    Call(kWrite).Descriptor("pwrite", fd);
    return Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, buffer, size, at);
}

// A rename is held once, for its new name or else its old one.
int rename(const char* from, const char* to) {
    if (Call call(kRename); !call.Path("rename", to)) call.Path("rename", from);
    return Real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (Call call(kRename); !call.At("renameat", toDir, to)) call.At("renameat", fromDir, from);
    return Real<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    if (Call call(kRename); !call.At("renameat2", toDir, to)) call.At("renameat2", fromDir, from);
    return Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromDir, from, toDir, to,
                                                                                      flags);
}

off_t lseek(int fd, off_t offset, int whence) {
    Call(kSeek).Descriptor("lseek", fd);
    return Real<off_t (*)(int, off_t, int)>("lseek")(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
    Call(kSeek).Descriptor("lseek", fd);
    return Real<off64_t (*)(int, off64_t, int)>("lseek64")(fd, offset, whence);
}

int close(int fd) {
    Call(kClose).Descriptor("close", fd);
    return Real<int (*)(int)>("close")(fd);
}

DIR* opendir(const char* path) {
    Call(kList).Path("opendir", path);
    return Real<DIR* (*)(const char*)>("opendir")(path);
}

dirent* readdir(DIR* dir) {
    dirent* entry = Real<dirent* (*)(DIR*)>("readdir")(dir);
    if (!entry) Call(kList).Descriptor("readdir", dirfd(dir));
    return entry;
}

dirent64* readdir64(DIR* dir) {
    dirent64* entry = Real<dirent64* (*)(DIR*)>("readdir64")(dir);
    if (!entry) Call(kList).Descriptor("readdir", dirfd(dir));
    return entry;
}

}  // extern "C"
