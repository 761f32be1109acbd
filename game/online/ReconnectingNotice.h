#pragma once

#include "engine/Engine.h"

// Says on screen what happens to an online player's connection: its first child ("Reconnecting…")
// while the game takes its place in the room back after a lost connection, its second (a plain
// message) for a few seconds when the place could not be taken back and the game went to the
// lobby. One lives for the app's whole run.
class ReconnectingNotice : public Component {
public:
    float lostMessageSeconds = 6;

    static void Fields(FieldSet<ReconnectingNotice>& f) {
        f.Field("lostMessageSeconds", &ReconnectingNotice::lostMessageSeconds, {0, 60});
    }

    void Awake() override;
    void Update() override;

    GameObject* Banner() const { return Child(0); }
    GameObject* LostMessage() const { return Child(1); }

private:
    GameObject* Child(int index) const;
    static void Show(GameObject* object, bool shown);

    double _lostUntil = 0;
    bool _wasReconnecting = false;
    static inline InstanceSlot<ReconnectingNotice> _instance;
};
