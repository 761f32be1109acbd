#pragma once

#include "engine/Engine.h"

class NavMeshAgent;
struct Collision;

// A barrel that runs from side to side across the course on the navigation surface, between
// x = ±MapWideness (or Pos1X and Pos2X), and trips the characters it meets. The client that owns
// its network identity steers it (offline, every client); the others see it through the
// synchronised placement.
class Barrels : public Component {
public:
    float MapWideness = 0;
    bool SetPositions = false;
    float Pos1X = 0;
    float Pos2X = 0;
    bool isMovingLeft = false;
    Ref<NavMeshAgent> thisAgent;

    static void Fields(FieldSet<Barrels>& f) {
        f.Field("MapWideness", &Barrels::MapWideness);
        f.Field("SetPositions", &Barrels::SetPositions);
        f.Field("Pos1X", &Barrels::Pos1X);
        f.Field("Pos2X", &Barrels::Pos2X);
    }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    bool Controlled() const;
    bool Offline() const;
    void Aim();
};
