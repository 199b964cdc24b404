// The motion device as the settings and the engine use it: the probe at
// SystemMenuInit, the exports, the settings screen's device page, stopping at
// SystemMenuExit.

#include <gtest/gtest.h>

#include "SystemMenu/Menus.h"
#include "common/PanelryExports.h"
#include "tests/menu/somcon/PtyDevice.h"
#include "tests/menu/support/ScreenTest.h"

namespace menutest {
namespace {

using MENU::Menus;

// The driver's reply wait: long where the device answers (the answer ends the
// wait, however slow a busy machine is to pass it on), short where it does not.
constexpr int kAnswerWaitMs = 30000;
constexpr int kSilentWaitMs = 100;

class DeviceTest : public ScreenTest<> {
protected:
    PtyDevice pty;
    FakeConfig settings;

    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        Menus().config.Port().SetWaitMs(kAnswerWaitMs);
        // The device is a pseudo-terminal here.
        Menus().config.Port().AllowDeviceFamily("/dev/pts/");
        // The device sits on the third port; the others name nothing.
        for (int i = 0; i < 9; ++i) {
            std::string path = i == 2 ? pty.Path() : "/dev/menu-test-absent-" + std::to_string(i);
            settings.strings[u"SomConPort" + std::u16string(1, char16_t(u'1' + i))] =
                std::u16string(path.begin(), path.end());
        }
    }
    void TearDown() override {
        Menus().config.Port().Close();
        Menus().config.useSom = Menus().config.deviceInUse = Menus().config.testRunning = 0;
        Menus().config.deviceError = 0;
    }
};

TEST_F(DeviceTest, ProbeFindsTheDeviceAndExitStopsIt) {
    settings.ints[u"UseSOM"] = 1;
    SystemMenuInit(&settings);
    EXPECT_EQ(GetSomFlag(), 1);
    EXPECT_EQ(Menus().config.portIndex, 2);
    EXPECT_EQ(pty.WaitReceived(3), "s00");
    EXPECT_EQ(Menus().config.RefCount(), 1);

    EXPECT_EQ(SomMove(150), 1);
    EXPECT_EQ(SomStop(), 1);
    EXPECT_EQ(pty.WaitReceived(7), "s00s96b");

    pty.SetMode(PtyDevice::Mode::Silent);
    Menus().config.Port().SetWaitMs(kSilentWaitMs);
    EXPECT_EQ(SomMove(3), 0);
    Menus().config.Port().SetWaitMs(kAnswerWaitMs);
    pty.SetMode(PtyDevice::Mode::Answer);

    FakeConfig out;
    pty.ClearReceived();
    SystemMenuExit(&out);
    EXPECT_EQ(out.ints[u"UseSOM"], 1);
    EXPECT_EQ(pty.WaitReceived(1), "b");
    EXPECT_EQ(GetSomFlag(), 0);
    EXPECT_FALSE(Menus().config.Port().IsOpen());
    EXPECT_EQ(Menus().config.RefCount(), 0);
    // Without a device the commands do nothing.
    pty.ClearReceived();
    EXPECT_EQ(SomMove(1), 0);
    EXPECT_EQ(SomStop(), 0);
    EXPECT_EQ(pty.Received(), "");
}

TEST_F(DeviceTest, SilentDeviceSwitchesTheSettingOff) {
    pty.SetMode(PtyDevice::Mode::Silent);
    Menus().config.Port().SetWaitMs(kSilentWaitMs);
    settings.ints[u"UseSOM"] = 1;
    SystemMenuInit(&settings);
    EXPECT_EQ(GetSomFlag(), 0);
    FakeConfig out;
    SystemMenuExit(&out);
    EXPECT_EQ(out.ints[u"UseSOM"], 0);
}

TEST_F(DeviceTest, GarbageAnswersStillCount) {
    pty.SetMode(PtyDevice::Mode::Garbage);
    settings.ints[u"UseSOM"] = 1;
    SystemMenuInit(&settings);
    EXPECT_EQ(GetSomFlag(), 1);
    EXPECT_EQ(SomMove(0x80), 1);
    FakeConfig out;
    SystemMenuExit(&out);
}

TEST_F(DeviceTest, DevicePageSwitchesTestsAndChoosesPorts) {
    SystemMenuInit(&settings);
    MENU::ConfigMenu& config = Menus().config;
    config.page = 2;
    ASSERT_EQ(config.Init(&device, &engine), 1);
    EXPECT_EQ(engine.opened.front(), u"System/Option/Option_SomCon.png");

    engine.opened.clear();
    EXPECT_EQ(config.Select(4), 1);  // on: the probe finds the device
    EXPECT_EQ(config.useSom, 1);
    EXPECT_EQ(GetSomFlag(), 1);
    EXPECT_EQ(engine.opened.front(), u"System/Option/Option_SomCon_Set.png");

    // With the device on, the keys reach the test items.
    PressKeys(config, {{&InputScript::down, 3}, {&InputScript::up, 4}, {&InputScript::up, 16},
                       {&InputScript::keyRight, 17}, {&InputScript::up, 2}, {&InputScript::down, 17},
                       {&InputScript::down, 5}});

    pty.ClearReceived();
    config.Select(16);  // test start
    EXPECT_EQ(config.testRunning, 1);
    config.Select(16);  // already running: nothing is sent
    config.Select(17);  // test stop
    EXPECT_EQ(config.testRunning, 0);
    EXPECT_EQ(pty.WaitReceived(4), "s96b");

    pty.ClearReceived();
    config.Select(6 + 5);  // a port without a device
    EXPECT_EQ(config.portIndex, 2);
    config.Select(6 + 9);  // the tenth button opens nothing
    EXPECT_EQ(config.portIndex, 2);
    EXPECT_FALSE(config.Port().IsOpen());
    config.Select(6 + 2);
    EXPECT_EQ(config.portIndex, 2);
    EXPECT_TRUE(config.Port().IsOpen());
    EXPECT_EQ(pty.WaitReceived(4), "bs00");

    config.Select(5);  // off: the port stays open, the commands stop
    EXPECT_EQ(GetSomFlag(), 0);
    EXPECT_EQ(SomMove(1), 0);
    EXPECT_TRUE(config.Port().IsOpen());
    config.Select(16);  // unavailable while off
    EXPECT_EQ(config.testRunning, 0);

    config.Term();
    FakeConfig out;
    SystemMenuExit(&out);
}

TEST_F(DeviceTest, TermStopsARunningTest) {
    settings.ints[u"UseSOM"] = 1;
    SystemMenuInit(&settings);
    MENU::ConfigMenu& config = Menus().config;
    config.page = 2;
    ASSERT_EQ(config.Init(&device, &engine), 1);
    config.Select(16);
    pty.ClearReceived();
    config.Term();
    EXPECT_EQ(config.testRunning, 0);
    EXPECT_EQ(pty.WaitReceived(1), "b");
    FakeConfig out;
    SystemMenuExit(&out);
    config.page = 0;
}

}  // namespace
}  // namespace menutest
