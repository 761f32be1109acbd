#include "game/characters/PlayerCanvas.h"

#include "game/characters/Player.h"

void PlayerCanvas::Start() {
    // Only the local player's own display is shown on this client.
    if (!parentPlayer || !parentPlayer->IsMinePlayer()) gameObject().SetActive(false);
}

void PlayerCanvas::Update() {
    if (!parentPlayer) Destroy(gameObject());
}
