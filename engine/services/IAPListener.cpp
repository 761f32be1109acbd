/*
 * Connects the listener to the purchase service while it is enabled, and turns the outcome of its
 * event handlers into the granted or pending answer the store receives.
 */
#include "engine/services/IAPListener.h"

#include "engine/core/Ref.h"
#include "engine/services/Services.h"

void IAPListener::OnEnable() {
    PurchaseService& store = Services::Current().purchases();
    Ref<IAPListener> self = this;
    _processor = store.AddProcessor([self](const Product& product) {
        if (!self) return false;
        self->_keepPending = false;
        self->onPurchaseComplete.Invoke(product);
        // A handler may have destroyed the listener, so self is tested again before its fields are
        // read; the purchase then stays pending.
        return self && self->consumePurchase && !self->_keepPending;
    });
    _failed = store.purchaseFailed.Add([self](const std::string& id, const std::string& reason) {
        if (self) self->onPurchaseFailed.Invoke(id, reason);
    });
}

void IAPListener::OnDisable() {
    PurchaseService& store = Services::Current().purchases();
    store.RemoveProcessor(_processor);
    store.purchaseFailed.Remove(_failed);
    _processor = _failed = 0;
}
