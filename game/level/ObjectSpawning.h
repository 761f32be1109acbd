#pragma once

#include "engine/Engine.h"

// Places one copy of a template at the spawner's place as soon as the spawner exists, and then
// removes the spawner itself if asked; the copy stays.
class ObjectSpawning : public Component {
public:
    Template objectToSpawn;
    bool removeSpawnerAfterSpawn = false;

    static void Fields(FieldSet<ObjectSpawning>& f) {
        f.Field("objectToSpawn", &ObjectSpawning::objectToSpawn);
        f.Field("removeSpawnerAfterSpawn", &ObjectSpawning::removeSpawnerAfterSpawn);
    }

    void Awake() override;
};
