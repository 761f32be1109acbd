#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

// One analytics service's event file, analytics/<service>.jsonl in the data folder: one JSON object
// a line, {"time": seconds, "event": name, "parameters": {...}}, "parameters" left out when the
// event was sent without a map.
//
// Lines are buffered and written by Flush, which the owner calls at least once a second and at
// exit (the destructor flushes too). Whole lines go out in one append, and a write that fails
// part-way is cut back, so the file only ever holds whole lines; a file left with a torn last line
// (a disk that filled up under another program) is cut back to its last whole line on Open.
class AnalyticsEventFile {
public:
    explicit AnalyticsEventFile(std::string service) : _service(std::move(service)) {}
    ~AnalyticsEventFile();
    AnalyticsEventFile(const AnalyticsEventFile&) = delete;
    AnalyticsEventFile& operator=(const AnalyticsEventFile&) = delete;

    // Opens (or creates) <dataFolder>/analytics/<service>.jsonl for appending. Until a file is
    // open, lines are kept in the buffer (up to a megabyte) and written once one is.
    Result<void> Open(const std::filesystem::path& dataFolder);
    bool isOpen() const { return _fd >= 0; }
    const std::filesystem::path& path() const { return _path; }
    const std::string& service() const { return _service; }

    // `parametersJson` is a JSON object, or empty for an event without parameters.
    void Write(double time, std::string_view event, std::string_view parametersJson);
    // Writes the buffered lines; on failure they stay buffered for the next try.
    Result<void> Flush();
    // Flushes when a second of `now` has passed since the last flush.
    Result<void> Tick(double now);
    size_t bufferedBytes() const { return _buffer.size(); }

private:
    void Close();

    std::string _service;
    std::filesystem::path _path;
    int _fd = -1;
    std::string _buffer;
    double _lastFlush = 0;
};
