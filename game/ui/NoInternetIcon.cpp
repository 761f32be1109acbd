#include "game/ui/NoInternetIcon.h"

#include "engine/net/NetworkClient.h"

void NoInternetIcon::Awake() {
    if (_instance && _instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

void NoInternetIcon::Update() {
    Transform* indicator = transform().GetChild(0);
    if (!indicator) return;
    bool show = !NetworkClient::Current().IsConnectedAndReady();
    if (indicator->gameObject().activeSelf() != show) indicator->gameObject().SetActive(show);
}
