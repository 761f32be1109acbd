#pragma once

#include "engine/Engine.h"

class Collider;
struct Collision;

namespace SlidersNotUI {

// A slide: a character touching it stops driving itself and goes where the slope takes it.
class Slider : public Component {
public:
    static void Fields(FieldSet<Slider>&) {}

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    static void Touch(GameObject* who, bool starts);
};

}  // namespace SlidersNotUI
