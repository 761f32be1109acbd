#include "engine/storage/DataFolderLock.h"

#include <utility>

// The page's form. One page's memory is its own data folder, so nothing can share it yet; the
// lock between two tabs of one saved folder belongs here, beside the page's saved storage.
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
