#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/InstanceLock.h"
#include "tests/frame/system/TempDir.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old) m_old = old;
        ASSERT_TRUE(m_tmp.Ok());  // mode 0700
        m_dir = m_tmp.Path();
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld) setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    TempDir m_tmp;
    std::string m_dir, m_old;
    bool m_hadOld = false;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("_CorvaneScriptEngine_"));
    EXPECT_EQ(first.GetPath(), m_dir + "/_CorvaneScriptEngine_.lock");
    EXPECT_FALSE(second.Acquire("_CorvaneScriptEngine_"));
    EXPECT_TRUE(second.Acquire("other"));  // a different name is a different lock
    second.Release();
    first.Release();
    EXPECT_TRUE(second.Acquire("_CorvaneScriptEngine_"));
}

TEST_F(InstanceLockTest, NamesCannotLeaveTheLockFolder) {
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("../../etc/x"));
    EXPECT_EQ(lock.GetPath(), m_dir + "/.._.._etc_x.lock");
}

TEST_F(InstanceLockTest, AnOpenRuntimeFolderIsNotTrusted) {
    chmod(m_dir.c_str(), 0777);
    // Falls back to the private per-user folder under /tmp.
    std::string dir = InstanceLock::LockDirectory();
    EXPECT_NE(dir, m_dir);
    EXPECT_EQ(dir, "/tmp/meridalune-" + std::to_string(geteuid()));
}

}  // namespace
