/*
 * Polls the network client every frame and turns the end of a reconnection into a timed message,
 * while Awake keeps the first instance across scene loads and destroys the object of a later one.
 */
#include "game/online/ReconnectingNotice.h"

#include "engine/net/client/NetworkClient.h"

void ReconnectingNotice::Awake() {
    if (_instance && _instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

GameObject* ReconnectingNotice::Child(int index) const {
    Transform* child = transform().GetChild(index);
    return child ? &child->gameObject() : nullptr;
}

void ReconnectingNotice::Show(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

void ReconnectingNotice::Update() {
    const NetworkClient& client = NetworkClient::Current();
    const bool reconnecting = client.Reconnecting();
    // The end of a reconnection outside the room: the place was not taken back.
    if (_wasReconnecting && !reconnecting && !client.InRoom())
        _lostUntil = Time::realtimeSinceStartup() + lostMessageSeconds;
    // Stored after the comparison above, which needs the last frame's value; stored before it, the
    // end of a reconnection would go unseen.
    _wasReconnecting = reconnecting;
    Show(Banner(), reconnecting);
    Show(LostMessage(), !reconnecting && Time::realtimeSinceStartup() < _lostUntil);
}
