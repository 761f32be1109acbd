/*
 * Holds a data folder for one process through a non-blocking flock on a file inside it. Acquire
 * opens and locks the file, writes the process id into it and returns an object owning the
 * descriptor. Moves pass that descriptor on, and closing it releases the lock.
 */
#include "engine/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

Result<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder, bool& heldElsewhere) {
    heldElsewhere = false;
    const std::filesystem::path file = folder / FileName;
    // Opened without O_TRUNC, since the file may hold another process's id. O_CLOEXEC keeps a
    // program started by exec from inheriting the descriptor and with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Error{"cannot open the lock file '" + file.string() + "': " + std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because pread and close may overwrite errno.
        const int reason = errno;
        std::string holder;
        char text[32] = {};
        const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
        if (length > 0) holder = std::string(text, static_cast<size_t>(length));
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        ::close(fd);
        if (reason != EWOULDBLOCK)
            return Error{"cannot lock the data folder '" + folder.string() + "': " + std::strerror(reason)};
        heldElsewhere = true;
        return Error{"the data folder '" + folder.string() + "' is in use by another running game" +
                     (holder.empty() ? std::string() : " (process " + holder + ")") +
                     "; close that game first, or give this one another folder with --data-dir"};
    }
    // Written after locking, so a reader that sees a process id sees the holder's.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first removes a longer old id: "99" and a newline written over "12345" would
    // leave "45" behind.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the id; only the second game's message is the poorer for it.
    }
    return DataFolderLock(fd);
}

// The source is left with -1, so its destructor doesn't close the descriptor and drop the lock.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    // Without this test a self-move would close the descriptor and keep its stale number.
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (_fd >= 0) ::close(_fd);
}
