/*
 * Tests the per-user single-instance lock file against a fresh private temp folder. SetUp points
 * XDG_RUNTIME_DIR at that folder, and TearDown puts back the earlier value or unsets it. The tests
 * check four things: a lock name can be held only once, and another holder succeeds only after it
 * is released. A name cannot reach outside the lock folder. A runtime folder that others can write
 * to is passed over for a per-user folder under /tmp. Each kind of non-private folder is reported
 * with its own one-line reason.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/InstanceLock.h"
#include "tests/frame/system/TempDir.h"
#include "tests/support/SkipOrFail.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old) m_old = old;
        ASSERT_TRUE(m_tmp.Ok());  // mode 0700
        m_dir = m_tmp.Path();
        // The 1 overwrites any existing value, so the lock folder is this test's temp folder.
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
    // The lock file is the folder, a slash, the name and ".lock".
    EXPECT_EQ(first.GetPath(), m_dir + "/_CorvaneScriptEngine_.lock");
    EXPECT_FALSE(second.Acquire("_CorvaneScriptEngine_"));
    EXPECT_EQ(second.Problem(), "another instance is already running");
    // A different name is a different lock, so it is granted even while the first name is held.
    EXPECT_TRUE(second.Acquire("other"));  // a different name is a different lock
    second.Release();
    first.Release();
    // Once both locks are released, the first name can be taken again.
    EXPECT_TRUE(second.Acquire("_CorvaneScriptEngine_"));
}

TEST_F(InstanceLockTest, NamesCannotLeaveTheLockFolder) {
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("../../etc/x"));
    // Slashes become underscores and the dots are kept, so the file stays directly inside the
    // folder.
    EXPECT_EQ(lock.GetPath(), m_dir + "/.._.._etc_x.lock");
}

TEST_F(InstanceLockTest, AnOpenRuntimeFolderIsNotTrusted) {
    // 0777 lets any user write to the folder, so it is no longer accepted.
    chmod(m_dir.c_str(), 0777);
    // Falls back to the private per-user folder under /tmp.
    std::string dir = InstanceLock::LockDirectory();
    EXPECT_NE(dir, m_dir);
    EXPECT_EQ(dir, "/tmp/meridalune-" + std::to_string(geteuid()));
}

TEST_F(InstanceLockTest, AFolderThatIsNotOursIsNamedAsSuch) {
    std::string problem;
    EXPECT_TRUE(InstanceLock::IsPrivateDirectory(m_dir, &problem));
    EXPECT_EQ(problem, "");

    // Group write permission alone is enough to reject the folder.
    chmod(m_dir.c_str(), 0770);
    EXPECT_FALSE(InstanceLock::IsPrivateDirectory(m_dir, &problem));
    EXPECT_EQ(problem, "the lock folder " + m_dir + " can be written by other users");
    // Puts back a private mode so that the following cases fail only for their own reason.
    chmod(m_dir.c_str(), 0700);

    const std::string file = m_dir + "/file", link = m_dir + "/link";
    ASSERT_EQ(close(open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    // The link points at the private folder itself, yet it is still refused: the path must be a
    // real folder.
    ASSERT_EQ(symlink(m_dir.c_str(), link.c_str()), 0);
    for (const std::string& odd : {file, link}) {
        EXPECT_FALSE(InstanceLock::IsPrivateDirectory(odd, &problem));
        EXPECT_EQ(problem, "the lock folder " + odd + " is not a folder (a link or a file is in its place)");
    }

    // A folder another user made first (only root can make one here).
    const std::string theirs = m_dir + "/theirs";
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    // Changing a folder's owner to another uid normally needs root.
    if (chown(theirs.c_str(), geteuid() + 1000, getegid()) != 0) ML_SKIP_OR_FAIL("cannot give a folder away");
    EXPECT_FALSE(InstanceLock::IsPrivateDirectory(theirs, &problem));
    EXPECT_EQ(problem, "the lock folder " + theirs + " belongs to another user (uid " + std::to_string(geteuid() + 1000) +
                           "), not to this one (uid " + std::to_string(geteuid()) + ")");
}

}  // namespace
