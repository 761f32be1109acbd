/*
 * Waits in a routine, so frames go on while the store starts; Initialize is virtual, so a derived
 * component's version runs.
 */
#include "game/economy/CodelessPurchaseBehaviour.h"

#include "engine/services/Services.h"

namespace Purchases {

void CodelessPurchaseBehaviour::OnEnable() { StartRoutine(WaitForStore()); }

Routine CodelessPurchaseBehaviour::WaitForStore() {
    while (!Services::Current().purchases().IsInitialized()) co_await NextFrame();
    Initialize();
}

}  // namespace Purchases
