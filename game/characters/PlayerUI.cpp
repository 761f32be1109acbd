/*
 * Keeps a character's name label facing a camera and swaps the picture on the jump button.
 * SetTarget has to come before the first Update, because Update destroys the label's object
 * whenever the target is missing. The same check removes the label once its character is gone.
 */
#include "game/characters/PlayerUI.h"

#include "engine/camerarig/Camera.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/Player.h"

namespace Com::Kelvaroth7::Wobbleon {

Transform* PlayerUI::FirstCamera() {
    Camera* camera = FindObjectOfType<Camera>();
    return camera ? &camera->transform() : nullptr;
}

void PlayerUI::SetTarget(Player* player) {
    if (!player) {
        Debug::LogError("<color=red>PlayerUI.SetTarget: the target player is missing</color>");
        return;
    }
    // Set before the text check, so a label without a text object still has a target and is not
    // destroyed by Update.
    cam = FirstCamera();
    target = player;
    if (!playerNameText) return;
    if (player->IsOffline()) {
        playerNameText->text.clear();
        return;
    }
    // The nickname of the room member who owns the character, as plain text: a name is never markup.
    playerNameText->richText = false;
    auto* view = player->GetComponent<NetworkView>();
    const NetworkClient& client = host().System<NetworkClient>();
    const NetRoom* room = client.CurrentRoom();
    // With no room, view or matching member this is null; the name then falls back to this
    // client's own nickname, or stays blank if the view belongs to someone else.
    const NetPerson* owner = room && view ? room->Find(view->ownerActorNr) : nullptr;
    if (owner) playerNameText->text = owner->nickName;
    else playerNameText->text = !view || view->IsMine() ? client.nickName : std::string();
}

void PlayerUI::Update() {
    // A camera that was removed is replaced as an inactive one is.
    if (!cam || !cam->gameObject().activeInHierarchy()) cam = FirstCamera();
    if (!target) {
        Destroy(gameObject());
        return;
    }
    if (cam) transform().LookAt(cam->position());
}

void PlayerUI::ChangeJumpIcon(JumpButtonState state) {
    if (!jumpGliderImage) return;
    if (state == JumpButtonState::Glider) jumpGliderImage->sprite = GliderIcon;
    else if (state == JumpButtonState::Jump) jumpGliderImage->sprite = JumpIcon;
    jumpGliderImage->SetNativeSize();
}

}  // namespace Com::Kelvaroth7::Wobbleon
