#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/net/client/StreamObserver.h"

// Standard animation sync, observed by the object's NetworkView: the controller sends every
// float, int and bool parameter of its animator's controller, in the controller's order, and
// the triggers set through SetTrigger here since the last update; the copies set them on theirs.
// Triggers go through this component because the animator consumes them where it runs.
class NetworkAnimatorView final : public Component, public StreamObserver {
public:
    Ref<Animator> animator;  // none: the Animator on this object

    // Sets the trigger here and on every copy.
    void SetTrigger(std::string_view name);

    void OnSerializeView(StateStream& stream) override;

    static void Fields(FieldSet<NetworkAnimatorView>& f) { f.Field("animator", &NetworkAnimatorView::animator); }

private:
    Animator* Target();
    std::vector<std::string> _pendingTriggers;
};
