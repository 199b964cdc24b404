// The motion device driver over a pseudo-terminal: the bytes on the wire, the
// reply wait, long replies, port numbers and device paths.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "SystemMenu/SomConPort.h"
#include "tests/menu/somcon/PtyDevice.h"

namespace menutest {
namespace {

using MENU::SomConPort;

constexpr int kShortWaitMs = 100;

class PortTest : public ::testing::Test {
protected:
    PtyDevice device;
    SomConPort port;
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        port.SetWaitMs(kShortWaitMs);
        for (int i = 0; i < SomConPort::kPortCount; ++i)
            port.SetPortPath(i, "/dev/menu-test-absent-" + std::to_string(i));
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
        EXPECT_EQ(device.Received(), c.wire);
    }
    device.ClearReceived();
    EXPECT_TRUE(port.SendStop());
    EXPECT_EQ(device.Received(), "b");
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
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.SendMove(150));
    EXPECT_FALSE(port.SendStop());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * kShortWaitMs));
    EXPECT_EQ(device.Received(), "s96b");
}

TEST_F(PortTest, LongRepliesAreReadInChunksOf255) {
    device.SetMode(PtyDevice::Mode::Silent);
    device.Send(std::string(300, 'r'));
    // The terminal hands written bytes on through a kernel work queue; nothing
    // on this side can wait for that, so give it a moment.
    ::usleep(20000);
    char out[300];
    std::memset(out, 0, sizeof out);
    EXPECT_TRUE(port.SendMove(0, out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(255, 'r'));
    EXPECT_TRUE(port.SendStop());   // takes the 45 left
    EXPECT_FALSE(port.SendStop());  // nothing is left
}

TEST_F(PortTest, OnlyPortsZeroToEightOpen) {
    EXPECT_FALSE(port.Open(9));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.SendMove(0));
    EXPECT_FALSE(port.Open(-1));
    EXPECT_FALSE(port.Open(1));  // a path where no device exists
    EXPECT_TRUE(port.Reopen(0));
    EXPECT_TRUE(port.IsOpen());
    // A reopen stops the device first.
    device.ClearReceived();
    EXPECT_TRUE(port.Reopen(0));
    EXPECT_EQ(device.Received(), "b");
}

TEST(SomConPortPaths, OnlyTerminalDevicesUnderDevAreTaken) {
    SomConPort port;
    EXPECT_EQ(port.PortPath(0), "/dev/ttyS0");
    EXPECT_EQ(port.PortPath(8), "/dev/ttyS8");
    for (const char* good : {"/dev/ttyUSB0", "/dev/serial/by-id/usb-Maker_Dev_01-if00-port0", "/dev/pts/3",
                             "/dev/ttyACM1"})
        EXPECT_TRUE(port.SetPortPath(2, good)) << good;
    for (const char* bad : {"/tmp/port", "ttyS0", "/dev/", "/dev/../etc/passwd", "/dev//ttyS0",
                            "/dev/tty S0", "/dev/./ttyS0", "/dev/ttyS0/", "/dev/tty;rm", "/dev/pts/.."})
        EXPECT_FALSE(port.SetPortPath(2, bad)) << bad;
    EXPECT_EQ(port.PortPath(2), "/dev/ttyACM1");
    EXPECT_FALSE(port.SetPortPath(9, "/dev/ttyS9"));
    // A device that is not a terminal is refused when opened.
    ASSERT_TRUE(port.SetPortPath(0, "/dev/null"));
    EXPECT_FALSE(port.Open(0));
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace menutest
