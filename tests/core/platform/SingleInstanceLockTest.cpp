#include "core/platform/DesktopSession.h"

#include "core/TestProduct.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

using State = qx::platform::SingleInstanceLock::State;

// A lock held through another open file stands for another process: flock locks belong to the open file.
TEST(SingleInstanceLock, OneHolderPerLockFileAndEachUserHasHisOwn)
{
    const qor::test::TestInstallation scratch;
    const auto mine = scratch.root.getChildFile("mine/instance.lock");
    const auto theirs = scratch.root.getChildFile("theirs/instance.lock");
    ASSERT_TRUE(mine.getParentDirectory().createDirectory());
    ASSERT_TRUE(theirs.getParentDirectory().createDirectory());

    const qx::platform::SingleInstanceLock first(mine);
    EXPECT_EQ(first.getState(), State::held);
    {
        const qx::platform::SingleInstanceLock second(mine);
        EXPECT_EQ(second.getState(), State::heldByAnother);
        const qx::platform::SingleInstanceLock otherUser(theirs);
        EXPECT_EQ(otherUser.getState(), State::held);
    }

    // Only its owner may open it.
    struct stat status = {};
    ASSERT_EQ(::stat(mine.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u);

    // Nothing is learnt where the file can't be made, nor through a link someone laid in its place.
    const qx::platform::SingleInstanceLock nowhere(scratch.root.getChildFile("missing/instance.lock"));
    EXPECT_EQ(nowhere.getState(), State::unavailable);
    const auto link = scratch.root.getChildFile("link.lock");
    ASSERT_TRUE(theirs.createSymbolicLink(link, false));
    const qx::platform::SingleInstanceLock throughLink(link);
    EXPECT_EQ(throughLink.getState(), State::unavailable);
}

TEST(SingleInstanceLock, IsFreeAgainOnceItsHolderHasGone)
{
    const qor::test::TestInstallation scratch;
    const auto file = scratch.root.getChildFile("instance.lock");
    {
        const qx::platform::SingleInstanceLock first(file);
        ASSERT_EQ(first.getState(), State::held);
    }
    const qx::platform::SingleInstanceLock next(file);
    EXPECT_EQ(next.getState(), State::held);
}

} // namespace
