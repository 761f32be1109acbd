#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Runs the real app as a child process and reads what it leaves behind.
struct AppRun {
    int exitCode = -1;
    std::string output;                  // standard output and error together
    std::vector<nlohmann::json> report;  // the --report file, one object per line

    // With an empty reportFile the app gets no --report of the fixture's. `environment` entries
    // ("NAME=value") are added to the test's own.
    static AppRun Start(const std::vector<std::string>& arguments, const std::filesystem::path& reportFile,
                        const std::vector<std::string>& environment = {});
    std::vector<std::string> Events() const;
    std::vector<std::string> ScenesLoaded() const;
};

// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};
