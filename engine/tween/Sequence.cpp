#include "engine/tween/Sequence.h"

#include <algorithm>

Sequence& Sequence::Insert(float atTime, std::shared_ptr<Tween> item) {
    if (!item) return *this;
    atTime = std::max(0.0f, atTime);
    const double length = item->totalDuration();
    // An endless item would make the sequence endless without a length: it plays one loop here.
    const float itemLength = static_cast<float>(length < 0 ? item->duration() : length);
    _length = std::max(_length, atTime + itemLength);
    _items.push_back({atTime, std::move(item)});
    SetDuration(_length);
    return *this;
}

bool Sequence::TargetAlive() const {
    return std::any_of(_items.begin(), _items.end(), [](const Item& i) { return i.tween->TargetAlive(); });
}

void Sequence::Apply(float easedFraction, int /*increments*/) {
    const float time = easedFraction * _length;
    for (Item& item : _items) {
        if (!item.tween->TargetAlive()) continue;
        // An item not reached yet is left alone, unless the timeline ran back over it.
        if (time < item.at && item.tween->elapsed() <= 0) continue;
        const double length = item.tween->totalDuration();
        const double itemLength = length < 0 ? item.tween->duration() : length;
        item.tween->Goto(std::clamp(static_cast<double>(time - item.at), 0.0, itemLength));
    }
}
