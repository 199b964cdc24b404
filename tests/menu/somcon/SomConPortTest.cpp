// The motion device driver over a pseudo-terminal: the bytes on the wire, the
// reply wait, long replies, port numbers and device paths.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SystemMenu/SomConPort.h"
#include "tests/menu/somcon/PtyDevice.h"

namespace menutest {
namespace {

using MENU::SomConPort;

// The driver's reply wait: long where the device answers (the answer ends the
// wait, however slow a busy machine is to pass it on), short where it does not.
constexpr int kAnswerWaitMs = 30000;
constexpr int kSilentWaitMs = 100;

class PortTest : public ::testing::Test {
protected:
    PtyDevice device;
    SomConPort port;
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        port.SetWaitMs(kAnswerWaitMs);
        port.AllowDeviceFamily("/dev/pts/");
        for (int i = 0; i < SomConPort::kPortCount; ++i) ASSERT_TRUE(port.SetPortPath(i, ""));
        ASSERT_TRUE(port.SetPortPath(0, device.Path()));
        ASSERT_TRUE(port.Open(0));
    }
};

TEST_F(PortTest, CommandsAreSentExactly) {
    struct Case {
        int value;
        const char* wire;
    } cases[] = {{150, "s96"}, {256, "s00"}, {-1, "sff"}, {0, "s00"}, {0x1234A, "s4a"}};
    for (const Case& c : cases) {
        device.ClearReceived();
        EXPECT_TRUE(port.SendMove(c.value));
        EXPECT_EQ(device.WaitReceived(std::strlen(c.wire)), c.wire);
    }
    device.ClearReceived();
    EXPECT_TRUE(port.SendStop());
    EXPECT_EQ(device.WaitReceived(1), "b");
}

TEST_F(PortTest, AnyBytesCountAsTheAnswer) {
    device.SetMode(PtyDevice::Mode::Garbage);
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_TRUE(port.SendMove(1, out, 4));
    EXPECT_EQ(out[4], 'x');  // nothing past the capacity
}

TEST_F(PortTest, NoAnswerFailsAfterTheWait) {
    device.SetMode(PtyDevice::Mode::Silent);
    port.SetWaitMs(kSilentWaitMs);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.SendMove(150));
    EXPECT_FALSE(port.SendStop());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * kSilentWaitMs));
    EXPECT_EQ(device.WaitReceived(4), "s96b");
}

TEST_F(PortTest, LongRepliesAreReadInChunksOf255) {
    device.SetMode(PtyDevice::Mode::Silent);
    device.Send(std::string(300, 'r'));
    ASSERT_TRUE(device.WaitQueued(300));
    char out[300];
    std::memset(out, 0, sizeof out);
    EXPECT_TRUE(port.SendMove(0, out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(255, 'r'));
    EXPECT_TRUE(port.SendStop());  // takes the 45 left
    port.SetWaitMs(kSilentWaitMs);
    EXPECT_FALSE(port.SendStop());  // nothing is left
}

TEST_F(PortTest, OnlyPortsZeroToEightOpen) {
    EXPECT_FALSE(port.Open(9));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.SendMove(0));
    EXPECT_FALSE(port.Open(-1));
    EXPECT_FALSE(port.Open(1));  // a port without a device
    EXPECT_TRUE(port.Reopen(0));
    EXPECT_TRUE(port.IsOpen());
    // A reopen stops the device first.
    device.ClearReceived();
    EXPECT_TRUE(port.Reopen(0));
    EXPECT_EQ(device.WaitReceived(1), "b");
}

TEST(SomConPortPaths, OnlySerialDevicesAreTaken) {
    SomConPort port;
    EXPECT_EQ(port.PortPath(0), "/dev/ttyS0");
    EXPECT_EQ(port.PortPath(8), "/dev/ttyS8");
    for (const char* good : {"/dev/ttyUSB0", "/dev/ttyACM1", "/dev/ttyS12", "/dev/ttyUSB255"})
        EXPECT_TRUE(port.SetPortPath(2, good)) << good;
    EXPECT_EQ(port.PortPath(2), "/dev/ttyUSB255");
    // The user's own terminal, consoles, other devices, pseudo-terminals and
    // anything that is not a plain serial device name.
    for (const char* bad :
         {"/dev/tty", "/dev/tty0", "/dev/console", "/dev/null", "/dev/zero", "/dev/pts/3", "/dev/ptmx",
          "/dev/serial/by-id/usb-Dev_01-if00-port0", "/dev/ttyS", "/dev/ttyS0x", "/dev/ttyS1234", "/dev/ttyS-1",
          "/dev/ttyUSB0/../null", "/dev/ttyS0/", "/dev/../dev/ttyS0", "/tmp/port", "ttyS0", "/dev/ttys0", " /dev/ttyS0"})
        EXPECT_FALSE(port.SetPortPath(2, bad)) << bad;
    EXPECT_EQ(port.PortPath(2), "/dev/ttyUSB255");
    EXPECT_FALSE(port.SetPortPath(9, "/dev/ttyS9"));
    // Pseudo-terminals only when the environment names their family.
    ::setenv("MERIDALUNE_SERIAL_DEVICES", "/dev/pts/:/dev/ttyV", 1);
    EXPECT_TRUE(port.SetPortPath(2, "/dev/pts/3"));
    EXPECT_TRUE(port.SetPortPath(2, "/dev/ttyV1"));
    EXPECT_FALSE(port.SetPortPath(2, "/dev/tty"));
    ::unsetenv("MERIDALUNE_SERIAL_DEVICES");
    EXPECT_FALSE(port.SetPortPath(2, "/dev/pts/3"));
    // No device: the port cannot be opened.
    ASSERT_TRUE(port.SetPortPath(0, ""));
    EXPECT_FALSE(port.Open(0));
    EXPECT_FALSE(port.IsOpen());
}

TEST(SomConPortPaths, WhatIsNotACharacterDeviceIsNeverOpened) {
    // A family of names in a private folder: a plain file and a named pipe
    // with serial-looking names are refused by their kind, before any open.
    // The folder is watched for opens: the refusal must come without one
    // (either would fail later as not being a terminal).
    char dir[] = "/tmp/ml_port_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string family = std::string(dir) + "/ttyS";
    SomConPort port;
    port.AllowDeviceFamily(family);
    const std::string file = family + "1", pipe = family + "2";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir, IN_OPEN), 0);
    ASSERT_TRUE(port.SetPortPath(1, file));
    ASSERT_TRUE(port.SetPortPath(2, pipe));
    EXPECT_FALSE(port.Open(1));
    EXPECT_FALSE(port.Open(2));
    EXPECT_FALSE(port.IsOpen());
    // The events of the opens, had there been any, are queued by now.
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "a file in the folder was opened";
    ::close(watch);
    // A link to a device is not taken either.
    const std::string link = family + "3";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    ASSERT_TRUE(port.SetPortPath(3, link));
    EXPECT_FALSE(port.Open(3));
    ::unlink(file.c_str());
    ::unlink(pipe.c_str());
    ::unlink(link.c_str());
    ::rmdir(dir);
}

}  // namespace
}  // namespace menutest
