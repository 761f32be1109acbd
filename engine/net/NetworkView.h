#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/net/StateStream.h"

class StreamObserver;

// An object's network identity: its view id, its owner (a client's actor number, or 0 for the
// room) and the components whose state it streams. With no connection every view is locally
// controlled.
class NetworkView final : public Component {
public:
    int viewID = 0;
    int ownerActorNr = 0;  // 0: owned by the room, controlled by its master client
    std::vector<Ref<Component>> observedComponents;

    // Whether this client controls the object.
    bool IsMine() const;
    // Every observed component writes its state, in list order.
    StateStream Write();
    // Every observed component reads the state back, in list order; false when it did not fit.
    bool Read(const std::vector<StateStream::Value>& values);

    static void Fields(FieldSet<NetworkView>& f) {
        f.Field("viewID", &NetworkView::viewID);
        f.Field("observedComponents", &NetworkView::observedComponents);
    }

private:
    std::vector<StreamObserver*> Observers() const;
};
