/*
 * Passes the spectating screen's input on to the camera that is spectating and reads back the text
 * to show. No camera is kept between calls: the buttons, the keys and the text each search the
 * scene through Spectating(), so they do nothing harmful when spectating ends.
 */
#include "game/camera/SpectateControls.h"

#include <fmt/core.h>

#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/camera/CameraController.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerUI.h"

using Com::Kelvaroth7::Wobbleon::PlayerUI;

CameraController* SpectateControls::Spectating() const {
    for (CameraController* camera : FindObjectsOfType<CameraController>())
        if (camera->isSpectating) return camera;
    return nullptr;
}

void SpectateControls::Next() {
    if (CameraController* camera = Spectating()) camera->SpectateNext();
}

void SpectateControls::Previous() {
    if (CameraController* camera = Spectating()) camera->SpectatePrevious();
}

std::string SpectateControls::WatchingLine() const {
    const CameraController* camera = Spectating();
    const Transform* watched = camera ? camera->Watched() : nullptr;
    // Covers both no spectating camera and a camera with no target; past this point camera cannot
    // be null.
    if (!watched) return "Nobody left to watch";
    const auto* label = watched->gameObject().GetComponentInChildren<PlayerUI>(true);
    if (label && label->playerNameText && !label->playerNameText->PlainText().empty())
        return "Watching " + label->playerNameText->PlainText();
    // The index counts from 0, so 2 reads "Watching Bot 3"; a negative one has no number to show.
    const int index = camera->WatchedIndex();
    if (watched->gameObject().GetComponent<Player>()) return "Watching a player";
    return index >= 0 ? fmt::format("Watching Bot {}", index + 1) : "Watching a bot";
}

void SpectateControls::Update() {
    if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::E)) Next();
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::Q)) Previous();
    if (watchingText) watchingText->text = WatchingLine();
}
