/*
 * Copies the template at the spawner's own position and rotation; without a template it only warns
 * and the spawner stays.
 */
#include "game/level/ObjectSpawning.h"

void ObjectSpawning::Awake() {
    if (!objectToSpawn) {
        Debug::LogWarning(gameObject().name + ": ObjectSpawning has no template to spawn");
        return;
    }
    Instantiate(objectToSpawn, transform().position(), transform().rotation());
    if (removeSpawnerAfterSpawn) Destroy(gameObject());
}
