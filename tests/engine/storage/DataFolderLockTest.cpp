/*
 * Takes the lock on one folder repeatedly within a single process. The holder is the returned
 * object, so the end of its scope frees the lock.
 */
#include "engine/storage/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace fs = std::filesystem;

namespace {

TEST(DataFolderLock, OneHolderAtATimeAndFreeOnceItGoes) {
    const fs::path folder = fs::temp_directory_path() / ("tumblerun-lock-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Starts as true so that the first Acquire has to clear it.
    bool heldElsewhere = true;
    {
        auto first = DataFolderLock::Acquire(folder, heldElsewhere);
        ASSERT_TRUE(first) << first.ErrorMessage();
        EXPECT_FALSE(heldElsewhere);

        // Even the same process is refused while first lives.
        auto second = DataFolderLock::Acquire(folder, heldElsewhere);
        ASSERT_FALSE(second);
        EXPECT_TRUE(heldElsewhere);
        EXPECT_NE(second.ErrorMessage().find(folder.string()), std::string::npos) << second.ErrorMessage();
        EXPECT_NE(second.ErrorMessage().find("process " + std::to_string(getpid())), std::string::npos)
            << second.ErrorMessage();
    }
    auto again = DataFolderLock::Acquire(folder, heldElsewhere);
    EXPECT_TRUE(again) << again.ErrorMessage();

    auto missing = DataFolderLock::Acquire(folder / "no" / "such", heldElsewhere);
    EXPECT_FALSE(missing);
    // False here tells a folder that can't be locked from one that is in use.
    EXPECT_FALSE(heldElsewhere);
    fs::remove_all(folder);
}

}  // namespace
