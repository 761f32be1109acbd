/*
 * Keeps the first icon object across scene loads and, each frame, matches its first child's
 * visibility to the connection.
 */
#include "game/ui/NoInternetIcon.h"

#include "engine/net/client/NetworkClient.h"

void NoInternetIcon::Awake() {
    // A later copy destroys its own object and leaves the slot alone.
    if (_instance && _instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

GameObject* NoInternetIcon::Indicator() const {
    Transform* child = transform().GetChild(0);
    return child ? &child->gameObject() : nullptr;
}

void NoInternetIcon::Update() {
    GameObject* indicator = Indicator();
    if (!indicator) return;
    bool show = !NetworkClient::Current().IsConnectedAndReady();
    if (indicator->activeSelf() != show) indicator->SetActive(show);
}
