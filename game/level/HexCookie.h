#pragma once

#include "engine/Engine.h"

class Animator;
class Collider;
struct Collision;

// A breakable floor tile. The component sits on an object under the tile (its parent, which
// carries the tile's collider); a character touching it splits the tile: the halves' animations
// part and drop them and, through their clip events, switch the tile's collider off
// (DisableColider) and remove the tile (Destroy).
class HexCookie : public Component {
public:
    Ref<Animator> leftPart;
    Ref<Animator> rightPart;

    // Defined with the class's code: the fields' types are complete there.
    static void Fields(FieldSet<HexCookie>& f);

    void DisableColider();
    void Destroy();

    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Touched(GameObject& who);
};
