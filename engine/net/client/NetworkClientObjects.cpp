/*
 * Creates, finds and destroys the objects a room's clients share, each known by the id on its
 * NetworkView. A local creation takes a free id from its owner's range, is sent to the room and is
 * then built here; a creation that arrives as a message goes through the same Build, so both ends
 * give the object the same id. _views indexes views by id but can fall behind, so FindView checks
 * each hit and rescans on a miss. Outside a room, creating and destroying are plain local Host
 * calls.
 */
#include "engine/net/client/NetworkClient.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/protocol/NetLimits.h"

// The key is the id at the time of the call. A view that changes its id later stays under the old
// key until FindView's scan drops that entry.
void NetworkClient::RegisterView(NetworkView& view) { _views[view.viewID] = Ref<NetworkView>(&view); }

NetworkView* NetworkClient::FindView(int viewId) {
    auto it = _views.find(viewId);
    // A hit counts only while the view is alive and still carries the id it was indexed under.
    if (it != _views.end() && it->second && it->second->viewID == viewId) return it->second.Get();
    // A view whose id was set after it woke: look again and index what is there, at most once a
    // frame (state for a view already destroyed keeps missing).
    const auto frame = static_cast<int64_t>(_host.clock().frameCount);
    if (frame == _lastViewScanFrame) return nullptr;
    _lastViewScanFrame = frame;
    std::erase_if(_views, [](const auto& entry) { return !entry.second || entry.second->viewID != entry.first; });
    NetworkView* found = nullptr;
    for (NetworkView* v : _host.FindObjectsOfType<NetworkView>(true)) {
        // Id 0 means no id was given; indexing such views would make them overwrite one another
        // under one key.
        if (v->viewID == 0) continue;
        _views[v->viewID] = Ref<NetworkView>(v);
        if (v->viewID == viewId) found = v;
    }
    return found;
}

// Walks the owner's block of ids once, starting after the last id handed out, and returns 0 when
// all are taken. Were kViewsPerActor 1000, owner 3 would draw from 3000 to 3999. Owner 0, the room
// itself, starts at kFirstRoomObjectViewId instead, which leaves the ids below it to scene views.
int NetworkClient::AllocateViewId(int owner) {
    const int first = owner == 0 ? NetLimits::kFirstRoomObjectViewId : owner * NetLimits::kViewsPerActor;
    const int end = (owner + 1) * NetLimits::kViewsPerActor;
    int& next = _nextViewId[owner];
    if (next < first || next >= end) next = first;
    for (int tries = 0; tries < end - first; ++tries) {
        int id = next;
        // Steps on before the id is tested, so a freed id comes round again only after the rest of
        // the range.
        next = next + 1 >= end ? first : next + 1;
        if (!FindView(id)) return id;
    }
    return 0;
}

// The id is written after Instantiate returns, so an Awake that ran inside it saw only the
// template's own id. That is why the view is registered here explicitly.
GameObject* NetworkClient::Build(std::string_view templateName, int viewId, Vec3 position, Quaternion rotation) {
    Host::Scope scope(_host);
    GameObject* object = _host.Instantiate(Template{std::string(templateName)}, position, rotation);
    if (!object) return nullptr;
    auto* view = object->GetComponent<NetworkView>();
    if (!view) {
        _host.log().Write(LogLevel::Error,
                          fmt::format("template \"{}\" was created across the room but has no NetworkView",
                                      templateName),
                          _host.clock().realtimeSinceStartup);
        view = &object->AddComponent<NetworkView>();
    }
    view->viewID = viewId;
    // The owner is worked out from the id, so every client that builds this view arrives at the
    // same one.
    view->ownerActorNr = NetLimits::OwnerOfViewId(viewId);
    RegisterView(*view);
    return object;
}

// Both checks come before the Send, so the room is not told of an object whose template or id is
// lacking here.
GameObject* NetworkClient::InstantiateAs(int owner, std::string_view templateName, Vec3 position, Quaternion rotation) {
    if (!InRoom()) return _host.Instantiate(Template{std::string(templateName)}, position, rotation);
    if (!_host.templates().Has(templateName)) {
        _host.log().Write(LogLevel::Error, fmt::format("Instantiate: there is no template named \"{}\"", templateName),
                          _host.clock().realtimeSinceStartup);
        return nullptr;
    }
    int viewId = AllocateViewId(owner);
    if (viewId == 0) {
        _host.log().Write(LogLevel::Error,
                          fmt::format("Instantiate(\"{}\"): every view id of the range is taken", templateName),
                          _host.clock().realtimeSinceStartup);
        return nullptr;
    }
    // Goes out before Build, so whatever the new object's components send while it is being built
    // follows its creation. The sender is _actor even when the owner is 0.
    Send(NetLimits::kReliableChannel, Msg::Instantiate{_actor, viewId, std::string(templateName), position, rotation});
    return Build(templateName, viewId, position, rotation);
}

GameObject* NetworkClient::Instantiate(std::string_view templateName, Vec3 position, Quaternion rotation) {
    return InstantiateAs(_actor, templateName, position, rotation);
}

// Owner 0 ties the object to the room: whoever is master client controls it, and it is not
// destroyed when its creator leaves.
GameObject* NetworkClient::InstantiateRoomObject(std::string_view templateName, Vec3 position, Quaternion rotation) {
    if (InRoom() && !IsMasterClient()) {
        Warn(fmt::format("InstantiateRoomObject(\"{}\"): only the master client creates room objects", templateName));
        return nullptr;
    }
    return InstantiateAs(0, templateName, position, rotation);
}

// In a room, a view with an id may be destroyed only by the client that controls it. IsMine is
// also false while a lost place is being taken back, so the call is refused then too. Objects
// without a view or id are destroyed here without a message.
void NetworkClient::Destroy(GameObject& object) {
    auto* view = object.GetComponent<NetworkView>();
    if (InRoom() && view && view->viewID != 0) {
        if (!view->IsMine()) {
            Warn(fmt::format("Destroy: view {} belongs to actor {}; only its owner may destroy it", view->viewID,
                             view->ControllerActorNr()));
            return;
        }
        Send(NetLimits::kReliableChannel, Msg::Destroy{_actor, view->viewID});
    }
    _host.Destroy(object);
}

void NetworkClient::DestroyNetworkedObjects(std::function<bool(const NetworkView&)> which) {
    for (NetworkView* v : _host.FindObjectsOfType<NetworkView>(true))
        // Scene views belong to the scene, not to the room.
        if (v->viewID >= NetLimits::kFirstRoomObjectViewId && which(*v)) _host.Destroy(v->gameObject());
}

// Only sends; whether the caller also runs the procedure itself is decided in NetworkView::RPC.
void NetworkClient::SendRpc(const NetworkView& view, std::string_view name, RpcTarget target,
                            const std::vector<NetValue>& args) {
    Send(NetLimits::kReliableChannel, Msg::Rpc{_actor, view.viewID, target, std::string(name), args});
}
