#pragma once

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"

class Host;
struct Product;

// What the economy announces to whoever follows a run (the app's report): a host's own list, so
// several hosts in one process each hear only their own.
class EconomyEvents final : public HostSystem {
public:
    explicit EconomyEvents(Host&) {}
    static EconomyEvents& Current();

    // Skin index, its price, the balance after paying.
    Event<int, int, double> skinBought;
    // The purchased product and the coins it granted (0 for a product that is no coin pack).
    Event<const Product&, double> purchaseGranted;
};
