/*
 * Sends an object's pose from its owner and plays it back slightly late elsewhere. OnSerializeView
 * buffers received snapshots in time order and keeps the smallest gap seen between the local clock
 * and their sent times. Update uses that gap to convert local time to the sender's, blends the two
 * snapshots around it and hands the result to Place. While the view is ours, Update drops the
 * buffer and the gap, so a later change of ownership starts afresh.
 */
#include "engine/net/views/NetworkTransformView.h"

#include <algorithm>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/protocol/StateStream.h"
#include "engine/physics/Rigidbody.h"

namespace {
constexpr size_t kMaxSnapshots = 32;
}

Vec3 NetworkTransformView::MeasuredVelocity() {
    if (auto* body = GetComponent<Rigidbody>()) return body->velocity();
    const double now = host().clock().realtimeSinceStartup;
    const Vec3 p = transform().position();
    Vec3 v;
    // The first call, or a second one at the same clock reading, gives zero; moving 0.5 units in
    // 0.1 s gives 5.
    if (_lastTime >= 0 && now > _lastTime) v = (p - _lastPosition) * static_cast<float>(1.0 / (now - _lastTime));
    _lastPosition = p;
    _lastTime = now;
    return v;
}

void NetworkTransformView::OnSerializeView(StateStream& stream) {
    if (stream.IsWriting()) {
        stream.SendNext(transform().position());
        stream.SendNext(transform().rotation());
        if (syncVelocity) stream.SendNext(MeasuredVelocity());
        return;
    }
    // Braces evaluate left to right, so position is read before rotation, as written.
    Snapshot s{stream.SentTime(), stream.ReceiveNext<Vec3>(), stream.ReceiveNext<Quaternion>(), {}};
    if (syncVelocity) s.velocity = stream.ReceiveNext<Vec3>();
    if (stream.broken()) return;
    const double now = host().clock().realtimeSinceStartup;
    // The quickest update tells the clocks apart best; a slower one only looks older.
    const double offset = now - s.time;
    if (!_haveOffset || offset < _clockOffset) _clockOffset = offset, _haveOffset = true;
    // Late and duplicate updates are dropped; times therefore strictly increase, which keeps
    // Update's division away from zero.
    if (!_buffer.empty() && s.time <= _buffer.back().time) return;
    if (!_buffer.empty() && (s.position - _buffer.back().position).Magnitude() > teleportDistance) _buffer.clear();
    _buffer.push_back(s);
    ++_taken;
    while (_buffer.size() > kMaxSnapshots) _buffer.pop_front();
}

void NetworkTransformView::Update() {
    auto* view = GetComponent<NetworkView>();
    if (!view || view->IsMine() || _buffer.empty()) {
        if (view && view->IsMine()) _buffer.clear(), _haveOffset = false;
        return;
    }
    const double renderTime = host().clock().realtimeSinceStartup - _clockOffset - interpolationDelay;
    while (_buffer.size() >= 2 && _buffer[1].time <= renderTime) _buffer.pop_front();

    const Snapshot& a = _buffer.front();
    // Before the oldest snapshot's time the clamp below gives 0, so its pose is simply held.
    if (renderTime <= a.time || _buffer.size() == 1) {
        // Past the newest update: carry on along its velocity, but only a little way.
        const double ahead = std::clamp(renderTime - a.time, 0.0, static_cast<double>(maxExtrapolation));
        Place(a.position + a.velocity * static_cast<float>(ahead), a.rotation);
        return;
    }
    const Snapshot& b = _buffer[1];
    // With snapshots at 10.0 and 10.2, a renderTime of 10.05 gives t = 0.25.
    const float t = static_cast<float>((renderTime - a.time) / (b.time - a.time));
    Place(Vec3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t));
}

void NetworkTransformView::Place(Vec3 position, Quaternion rotation) {
    // A jump (a respawn, a finish placement) is a teleport: moved as a kinematic body, the copy
    // would sweep there and fling whoever stands at its new place.
    auto* body = GetComponent<Rigidbody>();
    if (body && (position - transform().position()).Magnitude() > teleportDistance) {
        body->SetPosition(position);
        body->SetRotation(rotation);
        return;
    }
    transform().SetPositionAndRotation(position, rotation);
}
