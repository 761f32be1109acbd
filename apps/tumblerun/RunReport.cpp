/*
 * Writes a run's events as JSON, one object per line, to a file or the browser's console. Open
 * picks the target, Write adds lines, and Close returns false if a write or the closing failed.
 * The first such failure stays in _error and stops later writes.
 */
#include "RunReport.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

RunReport::~RunReport() {
    if (_file && _file != stdout) std::fclose(_file);
}

bool RunReport::Open(const std::string& path, std::string& error) {
    _path = path;
#ifdef __EMSCRIPTEN__
    // The page's report=console: each line on the browser's console, marked for those who read it.
    if (path == kConsole) {
        _file = stdout;
        _linePrefix = "tumblerun-report ";
        return true;
    }
#endif
    _file = std::fopen(path.c_str(), "w");
    if (!_file) error = "can't write the report file " + path + ": " + std::strerror(errno);
    return _file != nullptr;
}

std::string RunReport::Line(double gameSeconds, std::string_view event, const Fields& fields) {
    nlohmann::ordered_json line;
    // Rounds to milliseconds: 1.23456 becomes 1235 / 1000 = 1.235.
    line["t"] = std::round(gameSeconds * 1000.0) / 1000.0;
    line["event"] = event;
    // A field named "t" or "event" would replace the value set above.
    for (auto& [name, value] : fields) std::visit([&, n = name](auto& v) { line[n] = v; }, value);
    return line.dump();
}

void RunReport::Write(double gameSeconds, std::string_view event, const Fields& fields) {
    if (!_file || !_error.empty()) return;
    std::string text = Line(gameSeconds, event, fields);
    // Flushing each line brings a write error out here, not at Close.
    if (std::fprintf(_file, "%s%s\n", _linePrefix.c_str(), text.c_str()) < 0 || std::fflush(_file) != 0)
        _error = "can't write the report file " + _path + ": " + std::strerror(errno);
}

bool RunReport::Close() {
    if (!_file) return _error.empty();
    if (_file == stdout) {
        // stdout belongs to the process, so it is let go, not closed.
        _file = nullptr;
        return _error.empty();
    }
    if (std::fclose(_file) != 0 && _error.empty())
        _error = "can't write the report file " + _path + ": " + std::strerror(errno);
    _file = nullptr;
    return _error.empty();
}
