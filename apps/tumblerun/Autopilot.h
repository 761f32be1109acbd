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
// In the lobby it first buys the coin pack it was told to (once), then every locked skin it can
// afford, browsing to it. While an advert is on screen it waits, as a person watches.
class Autopilot {
public:
    // `lookSeconds`: how long each new screen is looked at before the first click, so a window's
    // watcher sees the lobby and the placement screen; none headless. `buyPack`: a product id to
    // buy in the lobby once, or empty.
    Autopilot(Host& host, std::string mode, double lookSeconds = 0, std::string buyPack = {});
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
    // One step of shopping in the lobby; false when there is nothing (more) to buy.
    bool Shop();
    bool BuyPack();
    bool BuyAffordableSkin();

    Host& _host;
    std::string _modeButton;
    std::string _buyPack;
    bool _packBought = false;
    bool _packAsked = false;
    double _packAskedAt = 0;
    uint64_t _sceneListener = 0;
    uint64_t _purchaseListener = 0;
    double _lookSeconds = 0;
    bool _modeChosen = false;
    double _modeChosenAt = 0;  // a choice that loaded nothing is made again after a while
    double _nextClickAt = 0;   // a person's pace: one click at a time, never one a frame
    double _nextKeyAt = 0;
    double _nextLookAt = 0;  // when to look over the menus again
    // What the steering follows, found once a scene.
    Ref<Player> _me;
    Ref<GameManager> _round;
    Ref<Finish> _finish;
    ScriptedInputSource* _input = nullptr;
};
