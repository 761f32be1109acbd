#pragma once

#include "engine/Engine.h"
#include "engine/ui/Button.h"


// The leave button of a course: back to the lobby offline, out of the room online.
class DisconnectButton : public Component {
public:
    Ref<Button> button;

    void LeaveRoom();

    static void Fields(FieldSet<DisconnectButton>& f) {
        f.Field("button", &DisconnectButton::button);
        f.Method("LeaveRoom", &DisconnectButton::LeaveRoom);
    }

    void Start() override;
};
