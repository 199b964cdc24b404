#include "platform/window/DisplaySockets.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace wnd {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The display number of an X display name "[protocol/][host]:number[.screen]";
// -1 when there is none.
int XDisplayNumber(std::string_view name) {
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return -1;
    std::string_view digits = name.substr(colon + 1);
    digits = digits.substr(0, digits.find('.'));
    if (digits.empty() || digits.size() > 5) return -1;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

DisplayEndpoints DisplayEndpointsFrom(const char* display, const char* wayland, const char* runtimeDir) {
    DisplayEndpoints e;
    if (display && *display) {
        // Local or over the network, the same number names the server; a
        // connection of either kind is one to it.
        if (const int number = XDisplayNumber(display); number >= 0) {
            e.xSocketSuffix = "/.X11-unix/X" + std::to_string(number);
            if (number <= 65535 - 6000) e.xTcpPort = 6000 + number;
        }
    }
    // Without a name the compositor's library takes "wayland-0".
    const std::string name = wayland && *wayland ? wayland : "wayland-0";
    if (name[0] == '/')
        e.waylandPath = name;
    else if (runtimeDir && *runtimeDir)
        e.waylandPath = std::string(runtimeDir) + "/" + name;
    return e;
}

bool LeadsToDisplay(const sockaddr* peer, socklen_t length, const DisplayEndpoints& endpoints) {
    if (!peer || length < socklen_t(sizeof(sa_family_t))) return false;
    switch (peer->sa_family) {
        case AF_UNIX: {
            const auto* un = reinterpret_cast<const sockaddr_un*>(peer);
            const size_t start = offsetof(sockaddr_un, sun_path);
            if (size_t(length) <= start) return false;
            std::string_view path(un->sun_path, std::min(size_t(length) - start, sizeof un->sun_path));
            // An abstract name starts with a NUL; a path ends at its NUL.
            if (!path.empty() && path[0] == '\0')
                path.remove_prefix(1);
            else
                path = path.substr(0, path.find('\0'));
            if (path.empty()) return false;
            if (!endpoints.xSocketSuffix.empty() && EndsWith(path, endpoints.xSocketSuffix)) return true;
            return !endpoints.waylandPath.empty() && path == endpoints.waylandPath;
        }
        case AF_INET:
            return endpoints.xTcpPort >= 0 && size_t(length) >= sizeof(sockaddr_in) &&
                   ntohs(reinterpret_cast<const sockaddr_in*>(peer)->sin_port) == endpoints.xTcpPort;
        case AF_INET6:
            return endpoints.xTcpPort >= 0 && size_t(length) >= sizeof(sockaddr_in6) &&
                   ntohs(reinterpret_cast<const sockaddr_in6*>(peer)->sin6_port) == endpoints.xTcpPort;
        default:
            return false;
    }
}

int ShutDownDisplaySockets() {
    const DisplayEndpoints endpoints =
        DisplayEndpointsFrom(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return 0;
    const int own = dirfd(dir);
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        // Told by the descriptor's link, not by fstat: a file of a disk that
        // stopped answering is not asked, so the time limit's step never waits.
        char link[64];
        const ssize_t n = readlinkat(own, entry->d_name, link, sizeof link - 1);
        if (n <= 0 || std::string_view(link, size_t(n)).substr(0, 8) != "socket:[") continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        if (!LeadsToDisplay(reinterpret_cast<const sockaddr*>(&peer), length, endpoints)) continue;
        // The descriptor stays open: its owner closes it when it notices.
        if (shutdown(int(fd), SHUT_RDWR) == 0) ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace wnd
