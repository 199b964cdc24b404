#pragma once
// A virtual X server (Xvfb) of a test's own, on a display number the test
// holds until the object goes (no other test's server takes it, not even once
// this one was killed) and named in DISPLAY while it runs, with a screen of a
// chosen size that the test can read back (the server keeps it in a file),
// and xdotool to move and click its pointer and press keys as a user would.
// Tests skip where Xvfb or xdotool is not installed (scripts/setup-deps.sh
// installs both for the tests).
//
// The server has no graphics card. Most tests tell SDL to draw with its
// software renderer, which shows the same frames (the GL driver it would
// otherwise load keeps blocks that the leak checker reports once SDL has
// unloaded it). A test of what a player's desktop does asks for SDL's own
// choice: GL, through Mesa's software rasteriser where the server offers GLX
// (scripts/setup-deps.sh installs it with the server).

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ProcessWait.h"

extern char** environ;

namespace xtest {

inline bool Installed(const char* path) { return access(path, X_OK) == 0; }

// Why a test skips where Available() is false.
constexpr const char* kMissing = "needs Xvfb and xdotool (scripts/setup-deps.sh installs them for the tests)";

// True where both the server and the pointer driver are installed.
inline bool Available() { return Installed("/usr/bin/Xvfb") && Installed("/usr/bin/xdotool"); }

// Message boxes need the server's bitmap fonts; the server's own two are not
// enough for them.
constexpr const char* kNoFonts = "needs the X server's fonts (xfonts-base; scripts/setup-deps.sh installs them for the tests)";
inline bool HasFonts() { return access("/etc/X11/fonts/misc/xfonts-base.alias", R_OK) == 0; }

inline pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// A command in words, with the display it talks to, for a line naming it.
inline std::string Describe(const std::vector<std::string>& args) {
    std::string words;
    for (const std::string& a : args) words += (words.empty() ? a.substr(a.rfind('/') + 1) : " " + a);
    const char* display = std::getenv("DISPLAY");
    return words + " (on the display " + (display ? display : "of none") + ")";
}

// Runs a command to its end; true when it exited with 0. A helper talks to a
// server that may not answer (one a test stopped): one that has not ended
// within `seconds` is killed, with a line naming it.
inline bool RunToEnd(std::vector<std::string> args, int seconds = procwait::kHelperSeconds,
                     const posix_spawn_file_actions_t* actions = nullptr) {
    const std::string what = Describe(args);
    const pid_t pid = Spawn(std::move(args), actions);
    int status = 0;
    return pid > 0 && procwait::EndOrKill(pid, what, seconds, &status) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// xdotool with these arguments, on the display named in DISPLAY.
inline bool XDo(std::vector<std::string> args, int seconds = procwait::kHelperSeconds) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    return RunToEnd(std::move(args), seconds);
}

// What xdotool with these arguments writes, on the display named in DISPLAY
// (empty when it fails). Its output goes to a file in memory, read once it
// has ended.
inline std::string XDoOutput(std::vector<std::string> args, int seconds = procwait::kHelperSeconds) {
    const int fd = memfd_create("xdotool-output", MFD_CLOEXEC);
    if (fd < 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    args.insert(args.begin(), "/usr/bin/xdotool");
    const bool ok = RunToEnd(std::move(args), seconds, &fa);
    posix_spawn_file_actions_destroy(&fa);
    std::string out;
    char buffer[256];
    for (ssize_t n; ok && (n = pread(fd, buffer, sizeof buffer, off_t(out.size()))) > 0;) out.append(buffer, size_t(n));
    close(fd);
    return out;
}

// What the screen shows: top-down 0x00RRGGBB pixels.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The renderer SDL draws a window's frames with on the display.
enum class Renderer {
    Software,  // SDL's software renderer
    Default,   // SDL's choice, as a player gets it
};

// The display numbers the tests' servers take: from kFirstNumber up, past the
// numbers desktops and remote sessions take and those servers that choose
// their own number try first.
constexpr int kFirstNumber = 40;
constexpr int kNumbers = 200;

// A number is the test's from the moment it is reserved until the display
// object goes: an exclusive flock on a file of the number's own. Only the
// tests' servers look at it; they start on a number they hold. The kernel
// drops the lock when the holder ends however it ends, so a test killed
// leaves nothing that keeps the number from the next run (the socket file
// its server left is removed by the next holder of the number). A server
// started with -displayfd writes no lock file of its own (/tmp/.X<n>-lock).
inline std::string ReservationFile(int number) {
    return "/tmp/meridalune-xtest-display-" + std::to_string(number) + ".lock";
}
inline std::string LockFile(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
inline std::string SocketFile(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// Whether something takes connections on the unix socket at that address (a
// leading '\0' names one of the abstract namespace). Asked without waiting: a
// server that does not take its connections (one a test stopped) fills its
// queue, and a further one would wait for it; that queue full, it listens.
inline bool Answers(const std::string& address) {
    sockaddr_un a{};
    if (address.size() > sizeof a.sun_path) return false;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, address.data(), address.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&a), socklen_t(offsetof(sockaddr_un, sun_path) + address.size())) == 0 ||
        errno == EAGAIN;
    close(fd);
    return connected;
}

// Whether an X server answers on that display number, on either socket of it.
inline bool ServerAnswers(int number) {
    const std::string path = SocketFile(number);
    return Answers(std::string(1, '\0') + path) || Answers(path);
}

// The process id a display number's lock file names (-1 when there is none).
inline pid_t LockOwner(int number) {
    std::ifstream in(LockFile(number));
    long pid = -1;
    if (!(in >> pid) || pid <= 0) return -1;
    return pid_t(pid);
}

// A small file of the kernel's (/proc) whole; empty when it cannot be read.
// A process that ends while it is read fails the read: that is no error here.
inline std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// The process's state as the kernel tells it ('R', 'S', 'T' stopped, 'Z' a
// zombie...); 0 when there is no such process or it cannot be read.
inline char ProcessState(pid_t pid) {
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// Whether the process runs (a zombie, gone but not yet reaped, does not).
inline bool Runs(pid_t pid) {
    if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) return false;
    return ProcessState(pid) != 'Z';
}

// Stops the process (SIGSTOP) and waits until it is stopped; false, with a
// line naming it, when it did not stop within `seconds`.
inline bool StopProcess(pid_t pid, int seconds = procwait::kHelperSeconds) {
    if (pid <= 0 || kill(pid, SIGSTOP) != 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (char state; (state = ProcessState(pid)) != 'T';) {
        if (std::chrono::steady_clock::now() > end) {
            procwait::GaveUp("the process " + std::to_string(pid) + " has not stopped " + std::to_string(seconds) +
                             " s after SIGSTOP (its state: " +
                             (state ? std::string(1, state) : std::string("gone")) + ")");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether a process of the group runs (a zombie holds nothing open any more).
inline bool GroupRuns(pid_t group) {
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool runs = false;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string stat = ReadProcFile(std::string("/proc/") + e->d_name + "/stat");
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        // After the name: state, parent, group.
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + paren + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group &&
            state != 'Z') {
            runs = true;
            break;
        }
    }
    closedir(proc);
    return runs;
}

// Kills a server and what it started, and waits until none of them runs. The
// server leads a process group of its own, and the programs it starts (the
// keymap compiler it runs at a reset, when its last client has gone) hold its
// listening sockets: only once they are gone does nothing answer on the
// display. Called while the server is not yet reaped, so that the group's id
// is still its own. False, with a line naming it, when a process of the group
// still runs `seconds` later.
inline bool KillServerGroup(pid_t server, int seconds = procwait::kHelperSeconds) {
    if (server <= 0) return true;
    kill(server, SIGKILL);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (kill(-server, SIGKILL) == 0 && GroupRuns(server)) {
        if (std::chrono::steady_clock::now() > end) {
            procwait::GaveUp("a process of the X server's group " + std::to_string(server) + " still runs " +
                             std::to_string(seconds) + " s after SIGKILL");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class VirtualDisplay {
public:
    explicit VirtualDisplay(Renderer renderer = Renderer::Software) : m_renderer(renderer) {}
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Where Start looks for a free number first (kFirstNumber unless set).
    void SearchFrom(int number) { m_searchFrom = number; }
    // Further screens Start gives the server, of the first one's size, at
    // these depths (":N.1" names the first of them).
    void MoreScreens(std::vector<int> depths) { m_moreScreens = std::move(depths); }
    // Every screen's own visual TrueColor, as Start gives it. Without this, a
    // screen of 8 bits keeps its colours in a table (PseudoColor); a deeper
    // one is TrueColor anyway.
    void TrueColour() { m_trueColour = true; }

    // The program Start runs in place of Xvfb, with the same arguments: a
    // test's stand-in for a server that misbehaves.
    void SetServer(std::string program) { m_server = std::move(program); }
    // How long the server is given to say it takes connections, and to stop,
    // to end when asked or to go with what it started (kServerStartSeconds
    // and procwait::kHelperSeconds unless set): a test of these limits gives
    // a second or two.
    void SetWaitSeconds(int startSeconds, int helperSeconds) {
        m_startSeconds = startSeconds;
        m_helperSeconds = helperSeconds;
    }

    // Starts a server with one screen of width x height at `depth` bits, on a
    // number no other test holds and no other server answers on. The server
    // ends with the test, however the test ends: it is killed when the
    // thread that started it is gone (call this from the test's own thread).
    // False when it did not start, the reason in Error().
    bool Start(int width = 1024, int height = 768, int depth = 24) {
        char folder[] = "/tmp/meridalune-xscreen-XXXXXX";
        if (!mkdtemp(folder)) {
            m_error = std::string("cannot make a folder for the server's screen: ") + std::strerror(errno);
            return false;
        }
        m_folder = folder;
        // A server outside the tests may take a number between the look and
        // the start: that server starts, this one ends, and the next number
        // is tried. A server that does not start for another reason fails
        // on every number: a few of those end the search, and one that does
        // not answer in time ends it at once.
        m_error = "no display number from :" + std::to_string(m_searchFrom) + " to :" +
                  std::to_string(m_searchFrom + kNumbers - 1) + " is free";
        for (int n = m_searchFrom, failed = 0; n < m_searchFrom + kNumbers && failed < 5; ++n) {
            if (!Reserve(n)) continue;
            if (!NumberFree(n)) {
                Release();
                continue;
            }
            const ServerStart started = StartServer(n, width, height, depth);
            if (started == ServerStart::Started) break;
            Release();
            if (started == ServerStart::TimedOut) break;
            ++failed;
        }
        if (m_pid <= 0) return false;
        m_error.clear();
        m_name = ":" + std::to_string(m_number);
        const char* old = std::getenv("DISPLAY");
        m_oldDisplay = old ? old : "";
        m_hadDisplay = old != nullptr;
        for (const std::string& e : Environment()) {
            const size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // The desktop bus library SDL brings up keeps a buffer for the life of
        // the process: a program run on the display tells its leak checker so.
        std::ofstream(m_folder + "/leaks") << "leak:libdbus-1.so\n";
        return true;
    }

    // The variables ("NAME=value") that put SDL on the display, set in this
    // process by Start.
    std::vector<std::string> Environment() const {
        if (m_renderer == Renderer::Default) return {"DISPLAY=" + m_name};
        return {"DISPLAY=" + m_name, "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"};
    }
    // Those for a program run on the display, with its leak checker's
    // exceptions. A program drawing with GL has its leak checker off: the
    // driver is unloaded before the check (at SDL's end, or with the
    // connection to a lost display), and the blocks it keeps cannot then be
    // told from the program's. The runs with the software renderer check the
    // program's own. The GL driver keeps no cache of its shaders on disk:
    // the thread that writes it would write into the test's home folder, and
    // in a checked build on a busy machine it takes seconds to end, at the
    // display's closing, which the program's time limit on ending does not
    // wait for.
    std::vector<std::string> ProgramEnvironment() const {
        std::vector<std::string> env = Environment();
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + m_folder + "/leaks" +
                      (m_renderer == Renderer::Default ? ":detect_leaks=0" : ""));
        env.push_back("MESA_SHADER_CACHE_DISABLE=true");
        return env;
    }

    // The server goes away at once, as one that crashed or was killed, with
    // what it started: its clients' connections break, and nothing answers
    // on the display any more. The display's number stays reserved until
    // this object goes: what connects to it meanwhile finds no server, not
    // the server of a test running beside this one.
    void Kill() {
        if (m_pid <= 0) return;
        KillServerGroup(m_pid, m_helperSeconds);
        procwait::Kill(m_pid, ServerName());
        m_pid = -1;
    }

    // The server stops answering, as one whose link went silent: its
    // clients' calls wait. It goes on when Continue() is called, or ends with
    // this object.
    bool Stop() const { return StopProcess(m_pid, m_helperSeconds); }
    void Continue() const {
        if (m_pid > 0) kill(m_pid, SIGCONT);
    }

    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            kill(m_pid, SIGCONT);  // a server a test stopped ends too
            // Ended (not yet reaped), then what it started goes too. One that
            // does not end when asked is killed with it.
            if (procwait::WaitEnd(m_pid, m_helperSeconds, nullptr, true) == procwait::Wait::Running)
                procwait::GaveUp(ServerName() + " has not ended " + std::to_string(m_helperSeconds) +
                                 " s after SIGTERM; it is killed");
            KillServerGroup(m_pid, m_helperSeconds);
            procwait::Kill(m_pid, ServerName());
        }
        // A server that was killed (here, or from inside a program run on it)
        // left its socket file: it goes while the number is still reserved.
        if (m_number >= 0 && m_serverPid > 0) RemoveStaleFiles(m_number, m_serverPid);
        Release();
        if (!m_name.empty()) {
            if (m_hadDisplay) setenv("DISPLAY", m_oldDisplay.c_str(), 1);
            else unsetenv("DISPLAY");
        }
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }

    // Why Start failed.
    const std::string& Error() const { return m_error; }
    // The display's name (":N"), for the environment of a program run on it.
    const std::string& Name() const { return m_name; }
    // Its number (-1 before a start).
    int Number() const { return m_name.empty() ? -1 : m_number; }
    // The server's process id (-1 once it was killed).
    pid_t Pid() const { return m_pid; }

    // A screen as it is now (the first one unless `screen` names another), of
    // TrueColor or DirectColor: its pixels hold each colour in the bits of
    // its mask (30 bits: 10 each; 8 bits: 3 of red, 3 of green, 2 of blue),
    // brought to 8 bits here. The server's file is a window dump: a header of
    // 25 big-endian 32-bit fields, the name, the colour table, then the rows.
    bool ReadScreen(Screen* out, int screen = 0) const {
        std::ifstream in(m_folder + "/Xvfb_screen" + std::to_string(screen), std::ios::binary);
        const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (d.size() < 100) return false;
        auto field = [&](int i) {
            const uint8_t* p = &d[size_t(i) * 4];
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        };
        const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const uint32_t visualClass = field(13), masks[3] = {field(14), field(15), field(16)};
        const uint32_t bytes = bitsPerPixel / 8;
        const size_t start = size_t(headerSize) + size_t(colours) * 12;
        constexpr uint32_t kTrueColor = 4, kDirectColor = 5;
        if ((visualClass != kTrueColor && visualClass != kDirectColor) || (bytes != 1 && bytes != 2 && bytes != 4) ||
            bitsPerPixel != bytes * 8 || bytesPerLine < width * bytes || d.size() < start + size_t(bytesPerLine) * height)
            return false;
        auto channel = [](uint32_t v, uint32_t mask) {
            if (mask == 0) return 0u;
            const int shift = __builtin_ctz(mask);
            return ((v & mask) >> shift) * 255 / (mask >> shift);
        };
        out->width = int(width), out->height = int(height);
        out->pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * bytes];
                uint32_t v = 0;
                for (uint32_t b = 0; b < bytes; ++b) v |= uint32_t(p[byteOrder == 0 ? b : bytes - 1 - b]) << (8 * b);
                out->pixels[size_t(y) * width + x] =
                    channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
            }
        return true;
    }

private:
    // Takes the number's reservation; false when another holds it.
    bool Reserve(int number) {
        const int fd = open(ReservationFile(number).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        m_reservation = fd;
        m_number = number;
        return true;
    }
    void Release() {
        if (m_reservation >= 0) close(m_reservation);
        m_reservation = -1;
        m_number = -1;
    }

    // Whether no server outside the tests has the number: none answers on
    // it, and no lock file names a process that runs (a server given its
    // number without -displayfd writes one as it starts).
    static bool NumberFree(int number) {
        if (ServerAnswers(number)) return false;
        const pid_t owner = LockOwner(number);
        if (owner > 0 && Runs(owner)) return false;
        RemoveStaleFiles(number, owner);
        return true;
    }

    // Removes what a server that is gone left of the number (no server
    // answers on it): its socket file, and its lock file when it names
    // `server`. Only while the number is reserved.
    static void RemoveStaleFiles(int number, pid_t server) {
        if (ServerAnswers(number)) return;
        unlink(SocketFile(number).c_str());
        if (server > 0 && LockOwner(number) == server) unlink(LockFile(number).c_str());
    }

    // A server, for a line naming it.
    static std::string ServerName(int number, pid_t pid) {
        return "the X server :" + std::to_string(number) + " (process " + std::to_string(pid) + ")";
    }
    std::string ServerName() const { return ServerName(m_number, m_serverPid); }

    // How long a server is given to take connections: Xvfb loads its fonts
    // and its keymap first, slowly on a busy machine.
    static constexpr int kServerStartSeconds = 60;
    enum class ServerStart { Started, Failed, TimedOut };

    // Starts a server on the number; Started once it takes connections, else
    // the reason in m_error.
    ServerStart StartServer(int number, int width, int height, int depth) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return ServerStart::Failed;
        // With the number given, the server writes it to the descriptor once it
        // takes connections; it ends at once when it cannot have the number.
        // It keeps its screen in a file of the folder.
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        std::vector<std::string> args = {m_server, ":" + std::to_string(number), "-displayfd",
                                         std::to_string(fds[1]), "-screen", "0", screen, "-fbdir",
                                         m_folder, "-nolisten", "tcp"};
        for (size_t i = 0; i < m_moreScreens.size(); ++i)
            args.insert(args.end(), {"-screen", std::to_string(i + 1),
                                     screen.substr(0, screen.rfind('x') + 1) + std::to_string(m_moreScreens[i])});
        if (m_trueColour) args.insert(args.end(), {"-cc", "4"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // Only calls a forked child of a threaded process may make, up to exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            setpgid(0, 0);  // the server and what it starts, killed together
            fcntl(fds[1], F_SETFD, 0);  // the one descriptor the server keeps
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        if (pid > 0) setpgid(pid, pid);  // before the kill of its group, whichever comes first
        close(fds[1]);
        if (pid <= 0) {
            close(fds[0]);
            m_error = std::string("cannot start Xvfb: ") + std::strerror(errno);
            return ServerStart::Failed;
        }
        std::string written;
        const bool told = procwait::ReadPipe(fds[0], m_startSeconds, &written, true);
        close(fds[0]);
        if (written != std::to_string(number) + "\n") {
            const std::string what = ServerName(number, pid);
            m_error = what + (told ? " ended before it took connections"
                                   : " has not said within " + std::to_string(m_startSeconds) +
                                         " s that it takes connections");
            if (!told) procwait::GaveUp(m_error + "; it is killed");
            KillServerGroup(pid, m_helperSeconds);
            procwait::Kill(pid, what);
            return told ? ServerStart::Failed : ServerStart::TimedOut;
        }
        m_pid = m_serverPid = pid;
        return ServerStart::Started;
    }

    Renderer m_renderer;
    int m_searchFrom = kFirstNumber;
    std::string m_server = "/usr/bin/Xvfb";
    int m_startSeconds = kServerStartSeconds;
    int m_helperSeconds = procwait::kHelperSeconds;
    std::vector<int> m_moreScreens;  // the depths of the screens after the first
    bool m_trueColour = false;
    int m_reservation = -1;  // the descriptor holding the number's flock
    int m_number = -1;
    pid_t m_pid = -1;        // the server while it runs
    pid_t m_serverPid = -1;  // the server started, also once it is gone
    std::string m_folder;
    std::string m_name;
    std::string m_error;
    std::string m_oldDisplay;
    bool m_hadDisplay = false;
};

}  // namespace xtest
