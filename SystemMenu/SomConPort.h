#pragma once
// Serial-port driver of the motion device. The device speaks plain ASCII
// commands at 9600 baud (8 data bits, no parity, one stop bit) and answers
// every command; the answer's content is not examined.
//
//   move: "s" and two lowercase hex digits of the level's low 8 bits ("s96")
//   stop: "b"
//
// Ports are numbered 0 to 8 (shown to the player as COM1 to COM9); each number
// names a serial device, /dev/ttyS0 to /dev/ttyS8 unless the settings name
// another. Only serial devices are ever taken: /dev/ttyS<n>, /dev/ttyUSB<n> and
// /dev/ttyACM<n> (never a terminal, a console or any other device). The name
// and the kind of file are checked before anything is opened, and a port whose
// entry was refused has no device at all (it never falls back to another).
// Every wait (the write, the reply, a pending reply read) lasts at most the
// reply wait, 1000 ms by default.

#include <array>
#include <string>
#include <vector>

namespace MENU {

class SomConPort {
public:
    static constexpr int kPortCount = 9;
    static constexpr int kReplyCapacity = 255;
    static constexpr int kDefaultWaitMs = 1000;

    SomConPort();
    ~SomConPort();
    SomConPort(const SomConPort&) = delete;
    SomConPort& operator=(const SomConPort&) = delete;

    // Closes first; then opens and configures the port of index 0..8. False for
    // any other index, a port without a device, a path that is not a serial
    // device (checked before it is opened), a port that cannot be opened or is
    // not a terminal, or line settings that are refused (the port then stays
    // open until Close).
    bool Open(int index);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    // Writes all bytes within the wait.
    bool Write(const char* bytes, int count);
    // Waits for a reply and reads what is queued, at most capacity bytes; false
    // when nothing arrives within the wait.
    bool Read(char* buffer, int capacity);
    // Sends a command and reads its reply; out (when not null) is zeroed over
    // outCapacity bytes and receives the reply, never past outCapacity.
    bool SendMove(int value, char* out = nullptr, int outCapacity = 0);
    bool SendStop(char* out = nullptr, int outCapacity = 0);
    void StopAndClose();
    bool Reopen(int index);

    // The device path of a port number; empty means no device. False (and
    // unchanged) for a path that does not name a serial device.
    bool SetPortPath(int index, const std::string& path);
    const std::string& PortPath(int index) const;
    // True for "<family><1 to 3 digits>" with one of the serial device families
    // (and those named in $MERIDALUNE_SERIAL_DEVICES, for runs against a
    // pseudo-terminal: "/dev/pts/").
    bool IsSerialDevicePath(const std::string& path) const;
    // Takes one more family of device names (tests drive the port over a
    // pseudo-terminal, "/dev/pts/").
    void AllowDeviceFamily(const std::string& prefix) { families.push_back(prefix); }
    void SetWaitMs(int ms) { waitMs = ms; }

private:
    bool SendCommand(const char* command, int length, char* out, int outCapacity);
    // Waits until the port is readable or writable; false on time-out or error.
    bool WaitReady(short events, int timeoutMs);

    int fd = -1;
    int waitMs = kDefaultWaitMs;
    std::array<std::string, kPortCount> paths;
    std::vector<std::string> families = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
};

}  // namespace MENU
