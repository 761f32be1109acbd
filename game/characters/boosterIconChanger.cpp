/*
 * Reads transportIndex once, at start, and maps it to one of four sprites on the booster icon. A
 * later change of the index shows only when SetImage is called again.
 */
#include "game/characters/boosterIconChanger.h"

#include "game/flow/GameValuesManager.h"

void boosterIconChanger::Start() {
    if (!GameValuesManager::Instance) {
        Debug::LogWarning("boosterIconChanger: there are no game values to read the vehicle from");
        return;
    }
    SetImage(GameValuesManager::Instance->transportIndex);
}

void boosterIconChanger::SetImage(int id) {
    if (!boosterIcon) {
        Debug::LogWarning("boosterIconChanger: boosterIcon is not set");
        return;
    }
    switch (id) {
        case 0: boosterIcon->sprite = wheel; break;
        case 1: boosterIcon->sprite = rollers; break;
        case 2: boosterIcon->sprite = scooter; break;
        case 3: boosterIcon->sprite = skate; break;
        default: break;
    }
    // Comes after the switch so that the size is taken from the sprite just assigned.
    boosterIcon->SetNativeSize();
}
