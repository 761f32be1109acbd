/*
 * The round controller is looked up once, and a tagged character entering the trigger is handed to
 * one of its two events.
 */
#include "game/level/Finish.h"

#include "engine/physics/Collider.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/characters/Race.h"

void Finish::Start() {
    race = FindObjectOfType<Race>();
    if (!race) Debug::LogError("Finish: there is no GameManager in the scene to report to");
}

void Finish::OnTriggerEnter(Collider& other) {
    // Characters carry the tag on the object that holds their controller.
    GameObject& entered = other.gameObject();
    if (!entered.CompareTag("Player")) return;
    if (!race) {
        Debug::LogError("Finish: no GameManager to report " + entered.name + " to");
        return;
    }
    // Player is tried first, so an entry raises at most one event; a tagged object with neither
    // controller raises none.
    if (auto* player = entered.GetComponent<Player>()) race->playerFinished.Invoke(*player);
    else if (auto* bot = entered.GetComponent<BotMovement>()) race->botFinished.Invoke(*bot);
}
