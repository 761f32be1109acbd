#pragma once

#include "engine/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

// The vehicle icon on the booster button: shows the vehicle chosen in the lobby.
class boosterIconChanger : public Component {
public:
    Sprite wheel;
    Sprite rollers;
    Sprite scooter;
    Sprite skate;
    Ref<Image> boosterIcon;

    // Vehicle index 0 one-wheel bike, 1 roller skates, 2 scooter, 3 skateboard; any other index
    // keeps the picture and only resizes it.
    void SetImage(int id);

    static void Fields(FieldSet<boosterIconChanger>& f) {
        f.Field("wheel", &boosterIconChanger::wheel);
        f.Field("rollers", &boosterIconChanger::rollers);
        f.Field("scooter", &boosterIconChanger::scooter);
        f.Field("skate", &boosterIconChanger::skate);
        f.Field("boosterIcon", &boosterIconChanger::boosterIcon);
    }

    void Start() override;
};
