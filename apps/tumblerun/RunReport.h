#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The --report file: one JSON object per line, each with "t" (game seconds) and "event". Tools
// read it, so field names are fixed once written.
class RunReport {
public:
    // In the browser, the report's "file" that is the console.
    static constexpr const char* kConsole = "console";
    // nullptr is JSON null: no value (a run without a place); a list of texts is a JSON array.
    using Value = std::variant<std::nullptr_t, bool, int, double, std::string, std::vector<std::string>>;
    using Fields = std::vector<std::pair<std::string, Value>>;

    RunReport() = default;
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // False with the reason in error when the file cannot be written.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);
    // A failed write is kept in Error(); the lines after it are not written.
    void Write(double gameSeconds, std::string_view event, const Fields& fields);
    // Closes the file; false when what was written may not all be there.
    bool Close();
    // Why writing failed, or empty.
    const std::string& Error() const { return _error; }

    // The JSON line, without the newline.
    static std::string Line(double gameSeconds, std::string_view event, const Fields& fields);

private:
    std::FILE* _file = nullptr;
    std::string _path;
    std::string _linePrefix;
    std::string _error;
};
