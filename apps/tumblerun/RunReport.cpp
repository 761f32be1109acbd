#include "RunReport.h"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

RunReport::~RunReport() {
    if (_file) std::fclose(_file);
}

bool RunReport::Open(const std::string& path, std::string& error) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) error = "can't write the report file " + path + ": " + std::strerror(errno);
    return _file != nullptr;
}

std::string RunReport::Line(double gameSeconds, std::string_view event, const Fields& fields) {
    nlohmann::ordered_json line;
    line["t"] = std::round(gameSeconds * 1000.0) / 1000.0;
    line["event"] = event;
    for (auto& [name, value] : fields) std::visit([&, n = name](auto& v) { line[n] = v; }, value);
    return line.dump();
}

void RunReport::Write(double gameSeconds, std::string_view event, const Fields& fields) {
    if (!_file) return;
    std::string text = Line(gameSeconds, event, fields);
    std::fprintf(_file, "%s\n", text.c_str());
    std::fflush(_file);
}
