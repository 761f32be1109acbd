#pragma once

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
    using Value = std::variant<bool, int, double, std::string>;
    using Fields = std::vector<std::pair<std::string, Value>>;

    RunReport() = default;
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // False with the reason in error when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    void Write(double gameSeconds, std::string_view event, const Fields& fields);

    // The JSON line, without the newline.
    static std::string Line(double gameSeconds, std::string_view event, const Fields& fields);

private:
    std::FILE* _file = nullptr;
};
