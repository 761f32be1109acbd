#pragma once

#include <string>

#include "engine/Engine.h"

namespace Managers {

// The sign-in menu: its button signs the player in anonymously, or out when signed in.
class MenuManager : public Component {
public:
    Ref<GameObject> AuthButton;

    void HandleAuth();

    static void Fields(FieldSet<MenuManager>& f) {
        f.Field("AuthButton", &MenuManager::AuthButton);
        f.Method("HandleAuth", &MenuManager::HandleAuth);
    }

    void Start() override;

private:
    Task HandleAuthAsync();
    void SetButtonText(const std::string& text);
};

}  // namespace Managers
