#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Result.h"

// One running game per data folder: two games saving into one folder would each pay their own
// rewards and one balance would overwrite the other. The lock is an advisory lock on the file
// "lock" in the folder, held for the object's life; the system drops it with the process however
// that ends (a kill included), so a crash never leaves a folder locked. The file names the
// holder's process id for the message a second game gets.
class DataFolderLock {
public:
    static constexpr const char* FileName = "lock";

    // Fails with a message naming the folder (and the holder, when known) if another process
    // holds it, setting heldElsewhere, or if the lock file cannot be opened.
    static Result<DataFolderLock> Acquire(const std::filesystem::path& folder, bool& heldElsewhere);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

private:
    explicit DataFolderLock(int fd) : _fd(fd) {}
    int _fd = -1;
};
