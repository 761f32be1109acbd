/*
 * Runs a program with its standard output going into a pipe and collects what it prints. ReadSome
 * alone takes bytes from the pipe and appends them to one buffer, which WaitForLine searches and
 * WaitForExit keeps filling. Once WaitForExit has reaped the child, no more signals go to its pid,
 * which the system may give to another process.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // The first argument is used as a path, with no search through PATH.
    if (posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the pipe would never report end of file after the
    // child is gone.
    close(fds[1]);
    _out = fds[0];
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_exited) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0) close(_out);
}

// False means timeout, end of file or error alike.
bool ChildProcess::ReadSome(int timeoutMs) {
    pollfd p{_out, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(_out, buffer, sizeof buffer);
    if (n <= 0) return false;
    _output.append(buffer, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& text, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The search resumes after the last line returned, so a line is matched once. In "a\nport
        // 5\n", "port" is found at 2, the line runs from 2 to 8 and the next search starts at 9. A
        // line without its newline yet is left until more arrives.
        size_t found = _output.find(text, _scanned);
        if (found != std::string::npos) {
            size_t begin = _output.rfind('\n', found);
            begin = begin == std::string::npos ? 0 : begin + 1;
            size_t stop = _output.find('\n', found);
            if (stop != std::string::npos) {
                _scanned = stop + 1;
                return _output.substr(begin, stop - begin);
            }
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::nullopt;
        ReadSome(static_cast<int>(left));
    }
}

void ChildProcess::Signal(int signal) {
    if (_pid > 0 && !_exited) kill(_pid, signal);
}

std::optional<int> ChildProcess::WaitForExit(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(_pid, &status, WNOHANG);
        if (r == _pid) {
            _exited = true;
            // What the child wrote just before exiting is still in the pipe.
            while (ReadSome(0)) {
            }
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        // Drain output while waiting so the child never blocks on a full pipe.
        if (!ReadSome(10)) usleep(0);
    }
}
