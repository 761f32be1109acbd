#include "Autopilot.h"

#include "engine/core/Engine.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "game/flow/SceneNames.h"

Autopilot::Autopilot(Host& host, std::string mode) : _host(host) {
    _modeButton = mode == "online" ? "PlaySoloButton" : mode == "tournament" ? "PlayTournamentButton" : "PlayOfflineButton";
}

bool Autopilot::Click(const char* buttonName) {
    GameObject* object = GameObject::Find(buttonName);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button || !button->IsInteractable()) return false;
    button->Click();
    _nextClickAt = _host.clock().realtimeSinceStartup + 0.5;
    return true;
}

void Autopilot::BeforeFrame() {
    Host::Scope scope(_host);
    const std::string& scene = _host.scenes().activeSceneName();
    if (scene != _lastScene) {
        _lastScene = scene;
        _modeChosen = false;
    }

    if (_host.clock().realtimeSinceStartup < _nextClickAt) return;

    // Popups first: they sit over whatever else is on the screen.
    if (Click("EndTutorialButton")) return;
    if (Click("RateUsCloseButton")) return;  // closed without rating
    if (Click("ClaimButton")) return;        // the tutorial reward
    if (Click("DoublingButton")) {           // a doubled reward, when a video is offered
        _waitingForVideo = true;
        return;
    }
    if (_waitingForVideo) {
        if (!Services::Current().advertising().IsRewardedVideoAvailable()) return;  // still watching
        _waitingForVideo = false;
    }
    if (Click("ContinueButton")) return;  // leaves the placement screen for the lobby

    if (scene == SceneNames::Lobby && !_modeChosen && Click(_modeButton.c_str())) _modeChosen = true;
}
