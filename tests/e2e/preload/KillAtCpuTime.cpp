// Preloaded into the app by the random kill test: kills the process with SIGKILL once it has used
// TUMBLERUN_TEST_KILL_AFTER_CPU_US microseconds of processor time (all its threads), a moment in
// its own progress that a loaded machine does not move. With TUMBLERUN_TEST_CPU_US_TO it writes
// the processor time it used into that file at exit instead, so a test can pick moments inside a
// whole run.
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Kill(int) { raise(SIGKILL); }

struct Setup {
    Setup() {
        const char* text = std::getenv("TUMBLERUN_TEST_KILL_AFTER_CPU_US");
        if (!text) return;
        const long us = std::atol(text);
        if (us <= 0) raise(SIGKILL);  // at the very start
        struct sigaction action {};
        action.sa_handler = Kill;
        sigaction(SIGPROF, &action, nullptr);
        itimerval timer{};
        timer.it_value.tv_sec = us / 1000000;
        timer.it_value.tv_usec = us % 1000000;
        setitimer(ITIMER_PROF, &timer, nullptr);
    }
    ~Setup() {
        const char* file = std::getenv("TUMBLERUN_TEST_CPU_US_TO");
        if (!file) return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
                        usage.ru_stime.tv_usec;
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%ld\n", us);
            std::fclose(out);
        }
    }
} setup;

}  // namespace
