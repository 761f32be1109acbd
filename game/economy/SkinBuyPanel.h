#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"


// The lobby's lock panel over a locked skin: the skin's locked picture, its price and the buy
// button. Buying takes the price from the coin bank and unlocks the skin for good; a player who
// is short of coins is sent to the shop screen.
class SkinBuyPanel : public Component {
public:
    Ref<Text> costText;
    Ref<Image> lockedImage;  // its object is the visible panel
    Ref<GameObject> shopScreen;
    std::vector<Template> lockedImages;
    std::vector<Template> skins;
    int currentSkinIndex = 0;
    std::vector<int> skinCost;  // by skin index; entry 0 is the free default skin
    // A skin was bought and unlocked: its index. The skin display that shows this panel hears it.
    Event<int> skinUnlocked;

    void Initialize();
    void Show(int index);
    void ShowLockedImage();
    void Hide();
    void Buy();

    static void Fields(FieldSet<SkinBuyPanel>& f) {
        f.Field("costText", &SkinBuyPanel::costText);
        f.Field("lockedImage", &SkinBuyPanel::lockedImage);
        f.Field("shopScreen", &SkinBuyPanel::shopScreen);
        f.Field("skinCost", &SkinBuyPanel::skinCost);
        f.Method("Show", &SkinBuyPanel::Show);
        f.Method("Hide", &SkinBuyPanel::Hide);
        f.Method("Buy", &SkinBuyPanel::Buy);
    }

    void Start() override;

private:
    // The picture each locked-image template carries, read once.
    std::vector<Sprite> _lockedSprites;
    bool _initialized = false;
};
