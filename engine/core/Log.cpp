/*
 * Sends each log line to stderr, then the file, then the listeners, and last into the captured
 * lines that Count searches.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>

Log::~Log() {
    if (_file) std::fclose(_file);
}

bool Log::OpenFile(const std::string& path) {
    if (_file) std::fclose(_file);
    _file = std::fopen(path.c_str(), "a");
    _filePath = path;
    _fileError.clear();
    return _file != nullptr;
}

void Log::Write(LogLevel level, std::string_view text, double time) {
    static constexpr const char* kPrefix[] = {"", "Warning: ", "Error: "};
    const char* prefix = kPrefix[static_cast<int>(level)];
    if (_echo) std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    // The first failed write stops file output until OpenFile clears the error; flushing every
    // line brings a failure out at the line that caused it.
    if (_file && _fileError.empty()) {
        if (std::fprintf(_file, "[%10.3f] %s%.*s\n", time, prefix, static_cast<int>(text.size()), text.data()) < 0 ||
            std::fflush(_file) != 0)
            _fileError = _filePath + ": " + std::strerror(errno);
    }
    // Skips copying the text when neither capture nor a listener would receive it.
    if (!_capture && _listeners.empty()) return;
    LogLine line{level, std::string(text), time};
    for (auto& listener : _listeners) listener(line);
    // Moved only after the listeners have read it.
    if (_capture) _lines.push_back(std::move(line));
}

int Log::Count(std::string_view text) const {
    int n = 0;
    for (auto& line : _lines) n += line.text.find(text) != std::string::npos;
    return n;
}
