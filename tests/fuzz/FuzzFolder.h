#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// A scratch folder of one fuzz process (several may run at once), removed when the process ends.
class FuzzFolder {
public:
    explicit FuzzFolder(std::string_view name)
        : _path(Base() / (std::string("tumblerun-fuzz-") + std::string(name) + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

    static void Write(const std::filesystem::path& file, std::string_view bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    // Memory where there is a memory file system: the readers sync every write.
    static std::filesystem::path Base() {
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path _path;
};
