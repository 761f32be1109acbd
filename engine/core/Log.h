#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    double time;  // real seconds since the host started
};

// A host's debug log. Lines are kept for tests when capture is on, and go to any sinks: standard
// error, a file, or a listener. Text is written as given (colour tags included).
class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(LogLevel level, std::string_view text, double time);

    void SetCapture(bool capture) { _capture = capture; }
    void SetEchoToStderr(bool echo) { _echo = echo; }
    [[nodiscard]] bool OpenFile(const std::string& path);
    // Why writing the file failed (a full disk), or empty; the first failure is kept.
    const std::string& FileError() const { return _fileError; }
    void AddListener(std::function<void(const LogLine&)> listener) { _listeners.push_back(std::move(listener)); }

    const std::vector<LogLine>& lines() const { return _lines; }
    void Clear() { _lines.clear(); }
    // Captured lines containing the text (at any level).
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }

private:
    std::vector<LogLine> _lines;
    std::vector<std::function<void(const LogLine&)>> _listeners;
    std::FILE* _file = nullptr;
    std::string _filePath;
    std::string _fileError;
    bool _capture = true;
    bool _echo = false;
};
