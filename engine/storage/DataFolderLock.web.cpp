#include "engine/storage/DataFolderLock.h"

#include <utility>

// The page's form. Two tabs of one page share its saved folder; the page takes the lock between
// them (web/storage.js) before the game starts, and a second tab never gets this far, so the
// game's own lock has nothing left to hold.
Result<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path&, bool& heldElsewhere) {
    heldElsewhere = false;
    return DataFolderLock(0);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    _fd = std::exchange(other._fd, -1);
    return *this;
}

DataFolderLock::~DataFolderLock() = default;
