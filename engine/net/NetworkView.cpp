/*
 * Decides whether this client controls an object and passes its components' state through one
 * StateStream. Write and Read visit the same Observers() order, so both ends need matching lists.
 */
#include "engine/net/NetworkView.h"

#include "engine/core/Host.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/StreamObserver.h"

bool NetworkView::IsMine() const {
    const NetworkClient& client = host().System<NetworkClient>();
    if (!client.InRoom()) return true;
    return ownerActorNr == 0 ? client.IsMasterClient() : ownerActorNr == client.LocalActorNumber();
}

std::vector<StreamObserver*> NetworkView::Observers() const {
    std::vector<StreamObserver*> observers;
    // Empty references and components that are not StreamObservers are skipped.
    for (const Ref<Component>& c : observedComponents)
        if (auto* o = dynamic_cast<StreamObserver*>(c.Get())) observers.push_back(o);
    return observers;
}

StateStream NetworkView::Write() {
    StateStream stream = StateStream::ForWriting();
    for (StreamObserver* o : Observers()) o->OnSerializeView(stream);
    return stream;
}

bool NetworkView::Read(const std::vector<StateStream::Value>& values) {
    StateStream stream = StateStream::ForReading(values);
    for (StreamObserver* o : Observers()) o->OnSerializeView(stream);
    // Values left over count as a mismatch too. The observers have already run, so false undoes
    // nothing.
    return !stream.broken() && stream.FullyRead();
}
