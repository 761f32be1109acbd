#pragma once

#include <string>
#include <string_view>
#include <vector>

class Log;

// Opens web links for the game. Only well-formed https links are opened, each with the desktop's
// opener as a separate program argument (never through a shell), and every request is logged.
class LinkHandler {
public:
    explicit LinkHandler(Log& log) : _log(log) {}

    // Where no opener is set (tests, headless runs) links are checked and logged, not opened.
    void SetDesktopOpener(std::string program) { _opener = std::move(program); }
    // The desktop's opener found on PATH ("xdg-open"), or empty.
    static std::string FindDesktopOpener();

    // True when the link was accepted (and handed to the opener if there is one).
    bool OpenURL(std::string_view url);
    static bool IsOpenable(std::string_view url);

    const std::vector<std::string>& opened() const { return _opened; }

private:
    Log& _log;
    std::string _opener;
    std::vector<std::string> _opened;
};
