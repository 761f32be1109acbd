// A small program on the page's data folder, for the tests of its saves: each start counts one
// visit, the way a store commits (a side file written, synced and renamed over the old one), and
// appends a line to a log, the way the analytics files grow.
//   hold:  after the count, never give the page back its event loop (nothing asynchronous runs)
//   fill:  then write a large file until the folder is full
#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define FOLDER "/data/tumblerun"

static int ReadCount(void) {
    int n = 0;
    FILE* f = fopen(FOLDER "/count", "r");
    if (f) {
        if (fscanf(f, "%d", &n) != 1) n = -1000;
        fclose(f);
    }
    return n;
}

static int WriteCount(int n) {
    FILE* f = fopen(FOLDER "/count.new", "w");
    if (!f) return errno;
    fprintf(f, "%d\n", n);
    int failed = fflush(f) != 0 || fsync(fileno(f)) != 0;
    int reason = errno;
    if (fclose(f) != 0 && !failed) failed = 1, reason = errno;
    if (failed) return reason;
    return rename(FOLDER "/count.new", FOLDER "/count") == 0 ? 0 : errno;
}

int main(int argc, char** argv) {
    int hold = 0, fill = 0;
    for (int i = 1; i < argc; i++) {
        hold |= strcmp(argv[i], "--hold") == 0;
        fill |= strcmp(argv[i], "--fill") == 0;
    }
    int n = ReadCount() + 1;
    int failed = WriteCount(n);
    mkdir(FOLDER "/sub", 0755);
    FILE* log = fopen(FOLDER "/sub/visits.txt", "a");
    if (log) {
        fprintf(log, "visit %d\n", n);
        fclose(log);
    }
    if (failed) printf("count failed: %s\n", strerror(failed));
    else printf("count %d\n", n);
    if (fill) {
        // Ever smaller writes, down to a byte, so that the folder is full for any later write.
        int fd = open(FOLDER "/big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        static char block[65536];
        memset(block, 'x', sizeof block);
        long total = 0;
        int reason = 0;
        for (size_t size = sizeof block; fd >= 0 && size > 0;) {
            if (write(fd, block, size) == (ssize_t)size) total += (long)size;
            else reason = errno, size /= 2;
        }
        printf("full after %ld bytes: %s\n", total, strerror(reason));
        if (fd >= 0) close(fd);
        printf("count after full %d\n", ReadCount());
    }
    fflush(stdout);
    if (hold) {
        printf("holding\n");
        fflush(stdout);
        for (volatile int spin = 1; spin;) {
        }
    }
    return 0;
}
