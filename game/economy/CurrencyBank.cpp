/*
 * Keeps the coin balance in memory and mirrors it to the player prefs and an on-screen text. Start
 * loads the saved balance before it subscribes, so a reward announced later adds to the real
 * figure. Rewards arrive as RewardDue events and go through AddCoins, purchases through
 * RemoveCoins; both change the balance, then the text, then the save.
 */
#include "game/economy/CurrencyBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/core.h>

#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/ManagerInstance.h"

namespace {
// The save holds a signed 32-bit integer.
constexpr double kMaxCoins = std::numeric_limits<int32_t>::max();
}  // namespace

void CurrencyBank::Start() {
    if (!ManagerInstance::KeepIfOnlyOne<GameValuesManager>(*this, Instance)) return;
    Load();
    UpdateCoinsText();
    GameEvents& events = GameEvents::Current();
    Ref<CurrencyBank> self = this;
    _rewardListener = events.rewardDue.Add([self](RewardDue& due) {
        if (!self) return;
        // A zero reward skips AddCoins and its save, yet is still answered as banked with the
        // current balance.
        if (due.amount != 0) self->AddCoins(due.amount);
        due.banked = true;
        due.balance = self->SavedCoins();
    });
    _bootListener = events.bootEnded.Add([self](bool trainingPlayed) {
        if (self && trainingPlayed) self->CompletedTutorial();
    });
}

void CurrencyBank::OnDestroy() {
    // An instance that Start turned away never subscribed, so its id is still 0 and there is
    // nothing to remove.
    if (!_rewardListener) return;
    GameEvents& events = GameEvents::Current();
    events.rewardDue.Remove(_rewardListener);
    events.bootEnded.Remove(_bootListener);
}

void CurrencyBank::Update() { UpdateCoinsText(); }

void CurrencyBank::AddCoins(double value) {
    if (!std::isfinite(value)) {
        Debug::LogError("AddCoins: the amount is not a number");
        return;
    }
    if (coins + value < 0) {
        Debug::LogError(fmt::format("AddCoins: {} would take the balance of {} below 0", value, coins));
        return;
    }
    coins += value;
    // With 2147483000 held, adding 1000 gives 2147484000: the balance stops at 2147483647 and 353
    // coins are logged as not added.
    if (coins > kMaxCoins) {
        Debug::LogWarning(
            fmt::format("AddCoins: the balance is held at {}, the most the save can keep; {} coins "
                        "were not added",
                        kMaxCoins, coins - kMaxCoins));
        coins = kMaxCoins;
    }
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
    const int32_t saved = PlayerPrefs::GetInt(CoinsKey, 0);
    if (saved < 0) PlayerPrefs::KeepAside(CoinsKey, fmt::format("a balance below 0 ({}), read as 0", saved));
    coins = std::max(saved, 0);
    UpdateCoinsText();
}

// The fraction is cut, not rounded: 12.75 in memory is saved as 12, and the 0.75 is gone after the
// next Load.
int32_t CurrencyBank::SavedCoins() const { return static_cast<int32_t>(std::trunc(std::clamp(coins, 0.0, kMaxCoins))); }

void CurrencyBank::Save() {
    PlayerPrefs::SetInt(CoinsKey, SavedCoins());
    PlayerPrefs::Save();
}

void CurrencyBank::UpdateCoinsText() {
    if (!coinsText) {
        if (GameObject* found = GameObject::Find(CoinsTextName)) coinsText = found->GetComponent<Text>();
    }
    if (coinsText) coinsText->text = GameValuesManager::FormatNumber(coins);
}
