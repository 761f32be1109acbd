#include "engine/net/transport/WsServerLink.h"

#include "engine/net/transport/WebSocketWire.h"

void WsServerLink::Queue(Message message) {
    if (_closeAfter) return;
    lastSent = _owner.Now();
    // Updates waiting go before: what was relayed to a room comes after the updates before it.
    TakeStates();
    _queuedBytes += message->size();
    _queue.push_back(std::move(message));
}

void WsServerLink::QueueStates(const Message& message) {
    if (_closeAfter) return;
    lastSent = _owner.Now();
    // Keeping up: the last flush's writes have all gone, so this one goes whole, as over UDP.
    if (!_writing && _states.empty()) return Queue(message);
    // Behind: this tick's updates replace the waiting ones of the same streams.
    if (!_states.Add(*message)) Queue(message);
}

void WsServerLink::Close(DropReason reason) {
    if (_closeAfter) return;
    _closeAfter = true;
    stage = Stage::Closing;
    _closeCode = WebSocketWire::CloseCode(reason);
    _states = {};
    Write();
}

void WsServerLink::Wrote() {
    _writing = false;
    if (!_queue.empty()) {
        _queuedBytes -= _queue.front()->size();
        _queue.pop_front();
    }
    Write();
}

void WsServerLink::TakeStates() {
    if (_states.empty()) return;
    std::vector<std::vector<uint8_t>> batches;
    _states.Take(batches);
    for (auto& b : batches) {
        _queuedBytes += b.size();
        _queue.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(b)));
    }
}

void WsServerLink::Write() {
    if (_writing || stage == Stage::Gone || stage == Stage::Handshake) return;
    if (_queue.empty()) TakeStates();
    if (!_queue.empty()) {
        _writing = true;
        StartWrite(*_queue.front());
    } else if (_closeAfter && !_closeSent) {
        _closeSent = true;
        StartClose(_closeCode);
    }
}
