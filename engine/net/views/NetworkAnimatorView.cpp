/*
 * Writes an animator's parameters and queued triggers into a state stream, or reads them back and
 * applies them. Parameter names are not sent, so both sides need controllers whose parameters
 * match in type and order. Trigger names are queued by SetTrigger until the next write empties the
 * queue.
 */
#include "engine/net/views/NetworkAnimatorView.h"

#include "engine/animation/AnimatorController.h"
#include "engine/net/protocol/StateStream.h"

Animator* NetworkAnimatorView::Target() {
    if (!animator) animator = GetComponent<Animator>();
    return animator.Get();
}

void NetworkAnimatorView::SetTrigger(std::string_view name) {
    if (Animator* a = Target()) a->SetTrigger(name);
    // Queued even when there is no animator here; repeats are kept, so two calls with one name
    // send it twice.
    _pendingTriggers.emplace_back(name);
}

void NetworkAnimatorView::OnSerializeView(StateStream& stream) {
    using Type = AnimatorController::ParameterType;
    Animator* a = Target();
    const AnimatorController* controller = a ? a->runtimeController() : nullptr;
    if (stream.IsWriting()) {
        if (controller) {
            for (const auto& p : controller->parameters()) {
                if (p.type == Type::Float) stream.SendNext(a->GetFloat(p.name));
                else if (p.type == Type::Int) stream.SendNext(static_cast<int32_t>(a->GetInteger(p.name)));
                else if (p.type == Type::Bool) stream.SendNext(a->GetBool(p.name));
            }
        }
        // Sent even when zero, because the reader takes a count in either case.
        stream.SendNext(static_cast<int32_t>(_pendingTriggers.size()));
        for (std::string& t : _pendingTriggers) stream.SendNext(std::move(t));
        _pendingTriggers.clear();
        return;
    }
    if (controller) {
        for (const auto& p : controller->parameters()) {
            if (p.type == Type::Float) a->SetFloat(p.name, stream.ReceiveNext<float>());
            else if (p.type == Type::Int) a->SetInteger(p.name, stream.ReceiveNext<int32_t>());
            else if (p.type == Type::Bool) a->SetBool(p.name, stream.ReceiveNext<bool>());
        }
    }
    const int32_t triggers = stream.ReceiveNext<int32_t>();
    // The count comes from the stream, so a failed read must also end the loop.
    for (int32_t i = 0; i < triggers && !stream.broken(); ++i) {
        std::string name = stream.ReceiveNext<std::string>();
        if (a && !stream.broken()) a->SetTrigger(name);
    }
}
