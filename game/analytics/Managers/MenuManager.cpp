#include "game/analytics/Managers/MenuManager.h"

#include "engine/ui/Text.h"
#include "game/analytics/FireBaseManager.h"

namespace Managers {

void MenuManager::Start() { SetButtonText("Sign In"); }

void MenuManager::SetButtonText(const std::string& text) {
    if (!AuthButton) return;
    if (Text* label = AuthButton->GetComponentInChildren<Text>(true)) label->text = text;
}

void MenuManager::HandleAuth() { HandleAuthAsync(); }

Task MenuManager::HandleAuthAsync() {
    if (FireBaseManager::User()) {
        FireBaseManager::SignOut();
        SetButtonText("Sign in");
        co_return;
    }
    Ref<MenuManager> self = this;
    try {
        // A named task: g++ 12 may destroy a temporary in a co_await twice.
        const CloudTask<CloudUser> signIn = FireBaseManager::SignIn();
        CloudUser user = co_await signIn;
        if (self) self->SetButtonText("Hello, $" + user.displayName);
    } catch (const CloudError&) {
        // SignIn has logged it; the button keeps its text.
    }
}

}  // namespace Managers
