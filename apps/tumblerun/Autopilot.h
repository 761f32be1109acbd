#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"

class Finish;
class GameManager;
class Host;
class Player;
class ScriptedInputSource;

// Plays the game headless the way a person would: it answers the menus and popups by clicking
// their buttons, picks the mode given on the command line in the lobby, and steers the local
// player through the on-screen joystick and the keys: towards the finish, jumping when something
// blocks the way or the ground ends, opening the glider over a drop, boosting when the bar is full.
class Autopilot {
public:
    // `lookSeconds`: how long each new screen is looked at before the first click, so a window's
    // watcher sees the lobby and the placement screen; none headless.
    Autopilot(Host& host, std::string mode, double lookSeconds = 0);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;
    void BeforeFrame();

private:
    bool Click(const char* buttonName);
    // Each load starts the screen afresh, even a load of the scene that was already there.
    void OnSceneLoaded();
    void Steer();
    void Press(int key);

    Host& _host;
    std::string _modeButton;
    bool _waitingForVideo = false;
    uint64_t _sceneListener = 0;
    double _lookSeconds = 0;
    bool _modeChosen = false;
    double _modeChosenAt = 0;  // a choice that loaded nothing is made again after a while
    double _nextClickAt = 0;  // a person's pace: one click at a time, never one a frame
    double _nextKeyAt = 0;
    double _nextLookAt = 0;  // when to look over the menus again
    // What the steering follows, found once a scene.
    Ref<Player> _me;
    Ref<GameManager> _round;
    Ref<Finish> _finish;
    ScriptedInputSource* _input = nullptr;
};
