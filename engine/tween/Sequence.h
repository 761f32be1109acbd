#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

// Tweens placed on one timeline, each inserted at a time; the sequence lasts until its last item
// ends and loops as one tween (a yoyo plays the whole timeline backwards).
class Sequence : public Tween {
public:
    Sequence() : Tween(0) {}

    // The item starts `atTime` seconds into the sequence; its own loops must be finite.
    Sequence& Insert(float atTime, std::shared_ptr<Tween> item);

    // Alive while any item's target is.
    bool TargetAlive() const override;
    float length() const { return _length; }

protected:
    void Apply(float easedFraction, int increments) override;

private:
    struct Item {
        float at;
        std::shared_ptr<Tween> tween;
    };
    std::vector<Item> _items;
    float _length = 0;
};
