#include "engine/net/transport/WsServerLink.h"

#include "engine/net/transport/WebSocketWire.h"

void WsServerLink::Queue(Message message) {
    if (_closeAfter) return;
    // Updates waiting go before: what was relayed to a room comes after the updates before it.
    if (!_states.empty()) {
        std::vector<std::vector<uint8_t>> batches;
        _states.Take(batches);
        for (auto& b : batches) {
            _queuedBytes += b.size();
            _queue.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(b)));
        }
    }
    _queuedBytes += message->size();
    _queue.push_back(std::move(message));
    Pump();
}

void WsServerLink::QueueStates(const Message& message) {
    if (_closeAfter) return;
    if (!_writing && _queue.empty() && _states.empty()) return Queue(message);
    // Behind: this tick's updates replace the waiting ones of the same streams.
    if (!_states.Add(*message)) Queue(message);
}

void WsServerLink::Close(DropReason reason) {
    if (_closeAfter) return;
    _closeAfter = true;
    stage = Stage::Closing;
    _closeCode = WebSocketWire::CloseCode(reason);
    _states = {};
    Pump();
}

void WsServerLink::Wrote() {
    _writing = false;
    if (!_queue.empty()) {
        _queuedBytes -= _queue.front()->size();
        _queue.pop_front();
    }
    Pump();
}

void WsServerLink::Pump() {
    if (_writing || stage == Stage::Gone || stage == Stage::Handshake) return;
    if (_queue.empty() && !_states.empty()) {
        std::vector<std::vector<uint8_t>> batches;
        _states.Take(batches);
        for (auto& b : batches) {
            _queuedBytes += b.size();
            _queue.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(b)));
        }
    }
    if (!_queue.empty()) {
        _writing = true;
        StartWrite(*_queue.front());
    } else if (_closeAfter && !_closeSent) {
        _closeSent = true;
        StartClose(_closeCode);
    }
}
