#pragma once

#include <cstdint>

#include "engine/Engine.h"

class Text;

// The coin balance: kept in memory, saved after every change, and shown in the scene's
// "CoinsText" wherever there is one. Every coin earned or spent goes through here. The balance
// stays within what the save holds (0 to the 32-bit limit), so memory and save never disagree on
// more than a fraction of a coin.
class CurrencyBank : public Component {
public:
    static inline InstanceSlot<CurrencyBank> Instance;
    static constexpr const char* CoinsKey = "coins";
    static constexpr const char* CoinsTextName = "CoinsText";

    double coins = 0;
    Ref<Text> coinsText;

    // Refuses an amount that would take the balance below 0; holds it at the save's limit.
    void AddCoins(double value);
    // Spends only when the balance suffices.
    bool RemoveCoins(int value);
    void CompletedTutorial();
    // A saved balance below 0 is kept aside and read as 0.
    void Load();
    void Save();
    // The balance as Save writes it: whole coins.
    int32_t SavedCoins() const;
    void UpdateCoinsText();

    static void Fields(FieldSet<CurrencyBank>& f) { f.Method("CompletedTutorial", &CurrencyBank::CompletedTutorial); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Its answers to the flow's "reward due" and "boot ended", while it is the bank.
    uint64_t _rewardListener = 0;
    uint64_t _bootListener = 0;
};
