#include "game/economy/CurrencyBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/ManagerInstance.h"

void CurrencyBank::Start() {
    if (!ManagerInstance::KeepIfOnlyOne<GameValuesManager>(*this, Instance)) return;
    Load();
    UpdateCoinsText();
}

void CurrencyBank::Update() { UpdateCoinsText(); }

void CurrencyBank::AddCoins(double value) {
    if (!std::isfinite(value)) {
        Debug::LogError("AddCoins: the amount is not a number");
        return;
    }
    coins += value;
    UpdateCoinsText();
    Save();
}

bool CurrencyBank::RemoveCoins(int value) {
    if (coins < value) return false;
    coins -= value;
    UpdateCoinsText();
    Save();
    return true;
}

void CurrencyBank::CompletedTutorial() {
    UpdateCoinsText();
    Save();
}

void CurrencyBank::Load() {
    coins = PlayerPrefs::GetInt(CoinsKey, 0);
    UpdateCoinsText();
}

void CurrencyBank::Save() {
    // The key holds a 32-bit integer: a balance beyond its range is saved at the range's end
    // rather than wrapping round to a wrong (even negative) balance.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    PlayerPrefs::SetInt(CoinsKey, static_cast<int32_t>(std::trunc(std::clamp(coins, lo, hi))));
    PlayerPrefs::Save();
}

void CurrencyBank::UpdateCoinsText() {
    if (!coinsText) {
        if (GameObject* found = GameObject::Find(CoinsTextName)) coinsText = found->GetComponent<Text>();
    }
    if (coinsText) coinsText->text = GameValuesManager::FormatNumber(coins);
}
