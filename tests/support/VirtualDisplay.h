#pragma once
// A virtual X server (Xvfb) of a test's own, on a free display number and named
// in DISPLAY while it runs, with a screen of a chosen size that the test can
// read back (the server keeps it in a file), and xdotool to move and click its
// pointer and press keys as a user would. Tests skip where Xvfb or xdotool is
// not installed (scripts/setup-deps.sh installs both for the tests).
//
// The server has no graphics card. Most tests tell SDL to draw with its
// software renderer, which shows the same frames (the GL driver it would
// otherwise load keeps blocks that the leak checker reports once SDL has
// unloaded it). A test of what a player's desktop does asks for SDL's own
// choice: GL, through Mesa's software rasteriser where the server offers GLX
// (scripts/setup-deps.sh installs it with the server).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Runs a command to its end; true when it exited with 0.
inline bool RunToEnd(std::vector<std::string> args) {
    pid_t pid = Spawn(std::move(args));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xdotool with these arguments, on the display named in DISPLAY.
inline bool XDo(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    return RunToEnd(std::move(args));
}

// What xdotool with these arguments writes, on the display named in DISPLAY
// (empty when it fails).
inline std::string XDoOutput(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    args.insert(args.begin(), "/usr/bin/xdotool");
    const pid_t pid = Spawn(std::move(args), &fa);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    const bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? out : std::string();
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

class VirtualDisplay {
public:
    explicit VirtualDisplay(Renderer renderer = Renderer::Software) : m_renderer(renderer) {}

    // Starts a server with one screen of width x height at 24 bits. The server
    // ends with the test, however the test ends: it is killed when the thread
    // that started it is gone (call this from the test's own thread).
    bool Start(int width = 1024, int height = 768) {
        char folder[] = "/tmp/meridalune-xscreen-XXXXXX";
        if (!mkdtemp(folder)) return false;
        m_folder = folder;
        int fds[2];
        if (pipe(fds) != 0) return false;
        // The server writes its display number to the descriptor once it takes
        // connections, and keeps its screen in a file of the folder.
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x24", "-fbdir",
                                         m_folder, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // Only calls a forked child of a threaded process may make, up to exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_name = ":" + number;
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
    // program's own.
    std::vector<std::string> ProgramEnvironment() const {
        std::vector<std::string> env = Environment();
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + m_folder + "/leaks" +
                      (m_renderer == Renderer::Default ? ":detect_leaks=0" : ""));
        return env;
    }

    // The server goes away at once, as one that crashed or was killed: its
    // clients' connections break.
    // The display's number stays taken until this object goes (ClaimNumber),
    // so that what connects to it afterwards finds no server, not the server
    // of a test running beside this one.
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_claimed = ClaimNumber(m_name, getpid());
    }

    // Marks the display's number as in use by the process `owner`, in the
    // lock file X servers keep per number: a server choosing a free number
    // passes it by while that process lives.
    static bool ClaimNumber(const std::string& name, pid_t owner) {
        char line[16];
        const int n = std::snprintf(line, sizeof line, "%10d\n", int(owner));
        // The gone server's lock is read-only: it is replaced, not written.
        const std::string path = LockFile(name);
        unlink(path.c_str());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd < 0) return false;
        const bool written = write(fd, line, size_t(n)) == n;
        close(fd);
        return written;
    }

    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_claimed) {
            unlink(LockFile(m_name).c_str());
            unlink(("/tmp/.X11-unix/X" + m_name.substr(1)).c_str());
        }
        if (m_hadDisplay) setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }

    // The display's name (":N"), for the environment of a program run on it.
    const std::string& Name() const { return m_name; }
    // The server's process id (-1 once it was killed).
    pid_t Pid() const { return m_pid; }

    // The screen as it is now. The server's file is a window dump: a header of
    // 25 big-endian 32-bit fields, the name, the colour table, then the rows.
    bool ReadScreen(Screen* out) const {
        std::ifstream in(m_folder + "/Xvfb_screen0", std::ios::binary);
        const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (d.size() < 100) return false;
        auto field = [&](int i) {
            const uint8_t* p = &d[size_t(i) * 4];
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        };
        const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const size_t start = size_t(headerSize) + size_t(colours) * 12;
        if (bitsPerPixel != 32 || bytesPerLine < width * 4 || d.size() < start + size_t(bytesPerLine) * height)
            return false;
        out->width = int(width), out->height = int(height);
        out->pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * 4];
                const uint32_t v = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                                  : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
                out->pixels[size_t(y) * width + x] = v;
            }
        return true;
    }

private:
    static std::string LockFile(const std::string& name) { return "/tmp/.X" + name.substr(1) + "-lock"; }

    Renderer m_renderer;
    bool m_claimed = false;
    pid_t m_pid = -1;
    std::string m_folder;
    std::string m_name;
    std::string m_oldDisplay;
    bool m_hadDisplay = false;
};

}  // namespace xtest
