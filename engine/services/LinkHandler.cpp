/*
 * Checks a link, records and logs it, then starts the desktop's opener with it. OpenURL turns away
 * what IsOpenable rejects before anything is recorded or started. FindDesktopOpener only searches
 * and stores nothing, so its result has to be set on the object to take effect.
 */
#include "engine/services/LinkHandler.h"

#include <cstdlib>
#include <filesystem>

#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

bool LinkHandler::IsOpenable(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    if (url[scheme.size()] == '/' || url[scheme.size()] == '-') return false;  // a host must follow
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no spaces or controls
    return true;
}

std::string LinkHandler::FindDesktopOpener() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view rest = path;
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / "xdg-open";
        std::error_code ec;
        // With an error code an unreadable entry yields false instead of throwing, and the search
        // moves on to the next one.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return {};
}

bool LinkHandler::OpenURL(std::string_view url) {
    if (!IsOpenable(url)) {
        _log.Write(LogLevel::Warning, fmt::format("[links] refused to open \"{}\": only https links are opened", url),
                   0);
        return false;
    }
    _opened.emplace_back(url);
    if (_opener.empty()) {
        _log.Write(LogLevel::Info, fmt::format("[links] open {} (no desktop opener here)", url), 0);
        return true;
    }
    _log.Write(LogLevel::Info, fmt::format("[links] open {} with {}", url, _opener), 0);
    // argv takes writable, null-terminated strings; a string_view promises neither, so the link is
    // copied.
    std::string link(url);
    char* argv[] = {_opener.data(), link.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, _opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
        _log.Write(LogLevel::Warning, fmt::format("[links] {} could not be started", _opener), 0);
        return true;
    }
    // The opener hands the link to the browser and exits; reap it so it leaves no zombie.
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}
