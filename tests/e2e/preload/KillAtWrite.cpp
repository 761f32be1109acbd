// Preloaded into the app by the reward kill test: counts the writes and syncs that reach the
// prefs store's files (the database, its log and its shared memory index) and kills the process
// with SIGKILL just before the one numbered TUMBLERUN_TEST_KILL_AT_WRITE. With
// TUMBLERUN_TEST_COUNT_WRITES_TO it writes the count it saw into that file at exit instead.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> writes{0};

long KillAt() {
    static const long at = [] {
        const char* text = std::getenv("TUMBLERUN_TEST_KILL_AT_WRITE");
        return text ? std::atol(text) : 0L;
    }();
    return at;
}

bool IsStoreFile(int fd) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return std::strstr(path, "/prefs.sqlite") != nullptr;
}

void BeforeWrite(int fd) {
    if (!IsStoreFile(fd)) return;
    const long n = ++writes;
    if (n == KillAt()) raise(SIGKILL);
}

struct CountAtExit {
    ~CountAtExit() {
        const char* file = std::getenv("TUMBLERUN_TEST_COUNT_WRITES_TO");
        if (!file) return;
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%ld\n", writes.load());
            std::fclose(out);
        }
    }
} countAtExit;

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    BeforeWrite(fd);
    return next(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    BeforeWrite(fd);
    return next(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    BeforeWrite(fd);
    return next(fd, buffer, size, offset);
}

int fsync(int fd) {
    static auto next = Next<int (*)(int)>("fsync");
    BeforeWrite(fd);
    return next(fd);
}

int fdatasync(int fd) {
    static auto next = Next<int (*)(int)>("fdatasync");
    BeforeWrite(fd);
    return next(fd);
}

int ftruncate(int fd, off_t length) {
    static auto next = Next<int (*)(int, off_t)>("ftruncate");
    BeforeWrite(fd);
    return next(fd, length);
}

}  // extern "C"
