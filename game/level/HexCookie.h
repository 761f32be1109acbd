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

    static void Fields(FieldSet<HexCookie>& f) {
        f.Field("leftPart", &HexCookie::leftPart);
        f.Field("rightPart", &HexCookie::rightPart);
        f.Method("DisableColider", &HexCookie::DisableColider);
        f.Method("Destroy", &HexCookie::Destroy);
    }

    void DisableColider();
    void Destroy();

    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Touched(GameObject& who);
};
