/*
 * Gathers events as JSON lines in memory and appends them to the service's file in batches. Write
 * only fills the buffer; Tick, Open and the destructor lead to Flush, which empties it once every
 * byte is written. Open and Flush both cut the file back to a line boundary after trouble, so a
 * new batch starts on a fresh line.
 */
#include "engine/services/AnalyticsEventFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

constexpr double kFlushSeconds = 1.0;
// What a file not yet open (or not writable) holds back at most; later lines are dropped.
constexpr size_t kMaxBufferedBytes = 1 << 20;

std::string Reason() { return std::strerror(errno); }

// Where the file's last whole line ends: its size when it ends in a newline (or is empty).
Result<off_t> EndOfLastWholeLine(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return Error{Reason()};
    off_t end = info.st_size;
    char chunk[4096];
    // Searches backwards in chunks, so usually only the tail is read. A file of 10000 bytes is
    // read from 5904, then 1808, then 0, until a newline turns up.
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
        const ssize_t got = pread(fd, chunk, static_cast<size_t>(end - start), start);
        if (got < 0) return Error{Reason()};
        for (ssize_t i = got - 1; i >= 0; --i)
            if (chunk[i] == '\n') return start + i + 1;
        end = start;
    }
    return off_t{0};
}

}  // namespace

AnalyticsEventFile::~AnalyticsEventFile() {
    (void)Flush();
    Close();
}

void AnalyticsEventFile::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

Result<void> AnalyticsEventFile::Open(const fs::path& dataFolder) {
    (void)Flush();
    // The old file is closed first, so if opening the new one fails, later lines wait in the
    // buffer.
    Close();
    const fs::path folder = dataFolder / "analytics";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{fmt::format("can't create the analytics folder {}: {}", folder.string(), ec.message())};
    _path = folder / (_service + ".jsonl");
    const int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Error{fmt::format("can't open the analytics file {}: {}", _path.string(), Reason())};
    auto end = EndOfLastWholeLine(fd);
    if (!end || ftruncate(fd, end.Value()) != 0) {
        // Taken before close, which may change errno.
        const std::string why = end ? Reason() : end.ErrorMessage();
        ::close(fd);
        return Error{fmt::format("can't read the analytics file {}: {}", _path.string(), why)};
    }
    _fd = fd;
    return Flush();
}

void AnalyticsEventFile::Write(double time, std::string_view event, std::string_view parametersJson) {
    // Tested before the line is added, so a line is kept or dropped whole and the last one
    // accepted may pass the limit.
    if (_buffer.size() >= kMaxBufferedBytes) return;
    nlohmann::ordered_json line;
    line["time"] = time;
    line["event"] = event;
    // Invalid UTF-8 in the name is replaced, where the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The parameters are spliced in unparsed, so they must be valid JSON without raw newlines:
    // {"time":1.0,"event":"start"} becomes {"time":1.0,"event":"start","parameters":{"n":1}}.
    if (!parametersJson.empty()) {
        text.pop_back();  // the closing brace: the parameters are already JSON text
        text += ",\"parameters\":";
        text += parametersJson;
        text += '}';
    }
    _buffer += text;
    _buffer += '\n';
}

Result<void> AnalyticsEventFile::Flush() {
    if (_buffer.empty() || _fd < 0) return {};
    struct stat info {};
    // The size before the batch is the length to cut back to if a write fails part-way.
    if (fstat(_fd, &info) != 0) return Error{fmt::format("can't write {}: {}", _path.string(), Reason())};
    size_t written = 0;
    while (written < _buffer.size()) {
        const ssize_t n = ::write(_fd, _buffer.data() + written, _buffer.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = n < 0 ? Reason() : "nothing was written";
            // A part of a line must not stay behind: the whole batch is tried again later.
            if (written > 0 && ftruncate(_fd, info.st_size) != 0)
                return Error{fmt::format("can't write {} and can't cut it back: {}", _path.string(), Reason())};
            return Error{fmt::format("can't write {}: {}", _path.string(), why)};
        }
        written += static_cast<size_t>(n);
    }
    _buffer.clear();
    return {};
}

Result<void> AnalyticsEventFile::Tick(double now) {
    if (now - _lastFlush < kFlushSeconds) return {};
    // Set before the attempt, so a failing disk is tried about once a second rather than on every
    // tick.
    _lastFlush = now;
    return Flush();
}
