#pragma once

#include "engine/Engine.h"

class Text;

// The coin balance: kept in memory, saved after every change, and shown in the scene's
// "CoinsText" wherever there is one. Every coin earned or spent goes through here.
class CurrencyBank : public Component {
public:
    static inline InstanceSlot<CurrencyBank> Instance;
    static constexpr const char* CoinsKey = "coins";
    static constexpr const char* CoinsTextName = "CoinsText";

    double coins = 0;
    Ref<Text> coinsText;

    void AddCoins(double value);
    // Spends only when the balance suffices.
    bool RemoveCoins(int value);
    void CompletedTutorial();
    void Load();
    void Save();
    void UpdateCoinsText();

    static void Fields(FieldSet<CurrencyBank>& f) { f.Method("CompletedTutorial", &CurrencyBank::CompletedTutorial); }

    void Start() override;
    void Update() override;
};
