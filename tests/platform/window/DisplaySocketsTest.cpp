// Finding the process's connections to its display by where they lead, and
// shutting them down so that whatever waits on them returns.
#include "platform/window/DisplaySockets.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using wnd::DisplayEndpoints;
using wnd::DisplayEndpointsFrom;
using wnd::LeadsToDisplay;

// An abstract name starts with a NUL at sun_path[0], left by the zero initialisation, and its
// length counts only the bytes used; a path name adds one byte for its terminating NUL. The name
// must fit in sun_path.
sockaddr_un UnixAddress(const std::string& path, bool abstract, socklen_t* length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    std::memcpy(a.sun_path + at, path.data(), path.size());
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
    return a;
}

// A display ":N" or "host:N.screen" gives the socket suffix /.X11-unix/XN and TCP port 6000 + N,
// and one that does not parse gives an empty suffix and port -1. The Wayland path joins a relative
// name to the runtime directory, takes an absolute name as it stands, falls back to wayland-0 when
// only the runtime directory is set, and is empty when that directory is unset or empty.
TEST(DisplaySockets, TheDisplayVariablesNameTheEndsToLookFor) {
    const struct {
        const char *display, *wayland, *runtime;
        const char* suffix;
        int port;
        const char* waylandPath;
    } cases[] = {
        {":1", nullptr, nullptr, "/.X11-unix/X1", 6001, ""},
        {":12.0", nullptr, "/run/user/5", "/.X11-unix/X12", 6012, "/run/user/5/wayland-0"},
        {"unix:3", "", "", "/.X11-unix/X3", 6003, ""},
        {"localhost:10.0", "wayland-1", "/run/user/5", "/.X11-unix/X10", 6010, "/run/user/5/wayland-1"},
        {"::1:2", "/tmp/compositor", nullptr, "/.X11-unix/X2", 6002, "/tmp/compositor"},
        {"", nullptr, nullptr, "", -1, ""},
        {"host", nullptr, nullptr, "", -1, ""},
        {":x", nullptr, nullptr, "", -1, ""},
        {":123456", nullptr, nullptr, "", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const DisplayEndpoints e = DisplayEndpointsFrom(c.display, c.wayland, c.runtime);
        EXPECT_EQ(e.xSocketSuffix, c.suffix);
        EXPECT_EQ(e.xTcpPort, c.port);
        EXPECT_EQ(e.waylandPath, c.waylandPath);
    }
}

TEST(DisplaySockets, APeerLeadsToTheDisplayByItsPathAbstractNameOrPort) {
    const DisplayEndpoints e = DisplayEndpointsFrom(":7", "wayland-0", "/run/user/5");
    const struct {
        const char* what;
        std::string path;
        bool abstract;
        bool leads;
    } unixCases[] = {
        {"the server's path", "/tmp/.X11-unix/X7", false, true},
        {"its abstract name", "/tmp/.X11-unix/X7", true, true},
        {"another server's", "/tmp/.X11-unix/X70", false, false},
        {"another server's abstract name", "/tmp/.X11-unix/X17x", true, false},
        {"the compositor", "/run/user/5/wayland-0", false, true},
        {"another program's", "/run/user/5/bus", false, false},
        {"an unnamed peer", "", false, false},
    };
    for (const auto& c : unixCases) {
        SCOPED_TRACE(c.what);
        socklen_t length = 0;
        const sockaddr_un a = UnixAddress(c.path, c.abstract, &length);
        EXPECT_EQ(LeadsToDisplay(reinterpret_cast<const sockaddr*>(&a), length, e), c.leads);
    }
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Over TCP only the display's port counts: 6000 + 7.
    for (const auto& [port, leads] : {std::pair{6007, true}, std::pair{6008, false}, std::pair{80, false}}) {
        in.sin_port = htons(uint16_t(port));
        EXPECT_EQ(LeadsToDisplay(reinterpret_cast<const sockaddr*>(&in), sizeof in, e), leads) << port;
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(6007);
    EXPECT_TRUE(LeadsToDisplay(reinterpret_cast<const sockaddr*>(&in6), sizeof in6, e));
    // A length of 4 covers the family and the port, but anything shorter than a whole sockaddr_in6
    // is refused.
    EXPECT_FALSE(LeadsToDisplay(reinterpret_cast<const sockaddr*>(&in6), 4, e)) << "cut short";
}

// A stand-in X server listening on an abstract name of a number no real one
// takes, and a client of it: the shut-down ends the client's connection,
// whatever waits on it, and leaves the process's other sockets alone.
TEST(DisplaySockets, ShuttingDownEndsTheConnectionsToTheDisplayOnly) {
    int server = -1, number = -1;
    socklen_t length = 0;
    sockaddr_un address{};
    // Numbers are tried from a pid-based start until one binds and listens; abstract names leave
    // nothing on disk, and the loop gives up at 59535.
    for (int n = 59000 + getpid() % 500; n < 59535 && server < 0; ++n) {
        std::string name = "/tmp/.X11-unix/X";
        name += std::to_string(n);
        address = UnixAddress(name, true, &length);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
            server = fd;
            number = n;
        } else {
            close(fd);
        }
    }
    ASSERT_GE(server, 0);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&address), length), 0);
    int other[2];
    // The socket pair leads nowhere near the display and must come through untouched.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);

    const char* old = std::getenv("DISPLAY");
    const std::string kept = old ? old : "";
    const std::string display = ':' + std::to_string(number);
    setenv("DISPLAY", display.c_str(), 1);
    // Exactly one socket is expected: the client's connection, since the listening socket has no
    // peer and the pair leads elsewhere.
    EXPECT_EQ(wnd::ShutDownDisplaySockets(), 1);
    if (old) setenv("DISPLAY", kept.c_str(), 1);
    else unsetenv("DISPLAY");

    // The server never answered; the client reads the connection's end at once.
    char c = 0;
    // After the shut-down, a non-blocking recv reports end of stream (0) instead of EAGAIN, and
    // send fails; MSG_NOSIGNAL keeps that failure from raising SIGPIPE.
    EXPECT_EQ(recv(client, &c, 1, MSG_DONTWAIT), 0);
    EXPECT_EQ(send(client, "x", 1, MSG_NOSIGNAL), -1);
    EXPECT_EQ(send(other[0], "y", 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(recv(other[1], &c, 1, 0), 1);
    EXPECT_EQ(c, 'y');
    for (int fd : {client, server, other[0], other[1]}) close(fd);
}

}  // namespace
