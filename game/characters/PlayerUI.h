/*
 * Declares the component that Player feeds with its target and jump button state, and that finds a
 * camera for itself.
 */
#pragma once

#include "engine/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Only declared here because Player.h includes this header; including it back would be circular.
class Player;

namespace Com::Kelvaroth7::Wobbleon {

// The name label over a character, turned towards the camera, and the jump button's icon.
class PlayerUI : public Component {
public:
    enum class JumpButtonState { Glider = 0, Jump = 1 };

    Sprite GliderIcon;
    Sprite JumpIcon;
    Ref<Text> playerNameText;
    Ref<Image> jumpGliderImage;
    Ref<Player> target;
    // Found at run time, like target, so neither is registered in Fields.
    Ref<Transform> cam;

    void SetTarget(Player* player);
    void ChangeJumpIcon(JumpButtonState state);

    static void Fields(FieldSet<PlayerUI>& f) {
        f.Field("GliderIcon", &PlayerUI::GliderIcon);
        f.Field("JumpIcon", &PlayerUI::JumpIcon);
        f.Field("playerNameText", &PlayerUI::playerNameText);
        f.Field("jumpGliderImage", &PlayerUI::jumpGliderImage);
    }

    void Update() override;

private:
    static Transform* FirstCamera();
};

}  // namespace Com::Kelvaroth7::Wobbleon
