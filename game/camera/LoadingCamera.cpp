#include "game/camera/LoadingCamera.h"

#include "game/characters/Player.h"

void LoadingCamera::Update() {
    // Any local character ends the wait: online, other people's characters may arrive first.
    for (Player* player : FindObjectsOfType<Player>()) {
        if (player->IsMinePlayer()) {
            gameObject().SetActive(false);
            return;
        }
    }
}
