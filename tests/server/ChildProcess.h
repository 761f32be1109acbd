#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A program started for a test, its standard output read line by line. Every wait is bounded;
// the destructor kills what is still running.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    // Reads until a line containing the text arrives; that line, or nullopt after the time.
    std::optional<std::string> WaitForLine(const std::string& text, int timeoutMs);
    void Signal(int signal);
    // The exit code, or nullopt if it has not ended within the time (or died by a signal).
    std::optional<int> WaitForExit(int timeoutMs);
    // Everything read so far.
    const std::string& output() const { return _output; }

private:
    bool ReadSome(int timeoutMs);

    pid_t _pid = -1;
    int _out = -1;
    std::string _output;
    size_t _scanned = 0;
    bool _exited = false;
};
