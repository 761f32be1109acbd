#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// A fresh folder for one test, removed afterwards.
class TestFolder {
public:
    TestFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _path = std::filesystem::temp_directory_path() / (std::string("tumblerun-") + info->test_suite_name() + "-" +
                                                          info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TestFolder() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Every line of a JSON-lines file, parsed; a line that is not JSON fails the test.
inline std::vector<nlohmann::json> ReadEventLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << file << ": " << line;
        lines.push_back(std::move(parsed));
    }
    return lines;
}
