#pragma once
// The process's connections to its display, found by where they lead: the X
// server named in DISPLAY (its local socket, by path or in the abstract name
// space, or its TCP port) and the Wayland compositor named in WAYLAND_DISPLAY.
// Shutting them down is the one way to free a thread that waits on a display
// that no longer answers (its server stopped, the link to it went silent):
// every read and write on them fails at once from then on, whoever made them
// (the window system, its graphics driver, a library's own connection).

#include <sys/socket.h>

#include <string>

namespace wnd {

// What the display variables name, as connection ends to look for.
struct DisplayEndpoints {
    std::string xSocketSuffix;  // "/.X11-unix/X<n>" for a local X server; empty: none
    int xTcpPort = -1;          // 6000 + n for an X server over TCP; -1: none
    std::string waylandPath;    // the compositor's socket; empty: none
};

// From the values of DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR (null or
// empty: not set).
DisplayEndpoints DisplayEndpointsFrom(const char* display, const char* wayland, const char* runtimeDir);

// Whether a socket whose peer is that address leads to one of the endpoints.
bool LeadsToDisplay(const sockaddr* peer, socklen_t length, const DisplayEndpoints& endpoints);

// Shuts down every socket of this process that leads to the display named in
// the environment; returns how many. Callable from any thread.
int ShutDownDisplaySockets();

}  // namespace wnd
