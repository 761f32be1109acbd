#pragma once

#include <string>

class Host;

// Plays the game headless the way a person would: it answers the menus and popups by clicking
// their buttons, and picks the mode given on the command line in the lobby.
class Autopilot {
public:
    Autopilot(Host& host, std::string mode);
    void BeforeFrame();

private:
    bool Click(const char* buttonName);

    Host& _host;
    std::string _modeButton;
    bool _waitingForVideo = false;
    std::string _lastScene;
    bool _modeChosen = false;
    double _nextClickAt = 0;  // a person's pace: one click at a time, never one a frame
};
