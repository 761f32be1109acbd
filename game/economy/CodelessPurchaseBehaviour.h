#pragma once

#include "engine/Engine.h"

namespace Purchases {

// The base of the game's purchase components: each time one is enabled it waits, checking once a
// frame, until the store has finished initialising, then calls Initialize once.
class CodelessPurchaseBehaviour : public Component {
public:
    bool initialized = false;

    bool Initialized() const { return initialized; }
    void Initialized(bool value) { SetInitialized(value); }

    virtual void SetInitialized(bool value) { initialized = value; }
    virtual void Initialize() { SetInitialized(true); }

    void OnEnable() override;

private:
    Routine WaitForStore();
};

}  // namespace Purchases
