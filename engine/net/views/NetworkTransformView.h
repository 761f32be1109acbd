#pragma once

#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"
#include "engine/net/client/StreamObserver.h"

// Standard placement sync, observed by the object's NetworkView: the controller sends its world
// position, rotation and velocity (its Rigidbody's, or measured from its motion); the copies
// show it interpolationDelay behind the newest update, interpolating over the buffered updates,
// and run on with the last velocity for up to maxExtrapolation when updates stop coming.
class NetworkTransformView final : public Component, public StreamObserver {
public:
    float interpolationDelay = 0.1f;  // seconds; two updates at the default send rate
    float maxExtrapolation = 0.25f;   // seconds
    // Updates farther apart than this are a jump (a respawn, a placement): the copy goes there at
    // once instead of sliding through whatever lies between.
    float teleportDistance = 4;
    bool syncVelocity = true;

    void OnSerializeView(StateStream& stream) override;

    static void Fields(FieldSet<NetworkTransformView>& f) {
        f.Field("interpolationDelay", &NetworkTransformView::interpolationDelay, {0, 2});
        f.Field("maxExtrapolation", &NetworkTransformView::maxExtrapolation, {0, 2});
        f.Field("syncVelocity", &NetworkTransformView::syncVelocity);
        f.Field("teleportDistance", &NetworkTransformView::teleportDistance, {0, 1000});
    }

    void Update() override;

    // On a copy: the updates taken in so far, and where the newest put the object (not yet
    // shown: the copy runs interpolationDelay behind). A referee reads the controller's claims here.
    uint64_t updatesTaken() const { return _taken; }
    Vec3 newestPosition() const { return _buffer.empty() ? transform().position() : _buffer.back().position; }

private:
    struct Snapshot {
        double time;  // on the controller's clock
        Vec3 position;
        Quaternion rotation;
        Vec3 velocity;
    };
    Vec3 MeasuredVelocity();
    void Place(Vec3 position, Quaternion rotation);

    std::deque<Snapshot> _buffer;
    double _clockOffset = 0;  // local time minus the controller's, over the quickest update
    bool _haveOffset = false;
    Vec3 _lastPosition;
    double _lastTime = -1;
    uint64_t _taken = 0;
};
