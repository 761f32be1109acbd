#include "engine/net/transport/WsClientTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <fmt/core.h>

#include "engine/net/transport/WebSocketWire.h"

// The browser's WebSocket: its events arrive between frames, on the page's one thread, and wait
// here for the next Poll. The browser answers the server's pings itself and says when the
// connection is gone; this side adds the connect timeout.
class WsClientTransport::Link {
public:
    explicit Link(const NetworkSettings& settings) : _settings(settings) {}
    ~Link() { Close(DropReason::ClientLeft); }

    bool Start() {
        if (!emscripten_websocket_is_supported()) return false;
        const std::string url = fmt::format("{}://{}:{}/", _settings.scheme.empty() ? "ws" : _settings.scheme,
                                            _settings.serverAddress, _settings.port);
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) return false;
        _socket = socket;
        _deadline = emscripten_get_now() + _settings.connectTimeoutMs;
        emscripten_websocket_set_onopen_callback(_socket, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(_socket, this, OnMessage);
        emscripten_websocket_set_onerror_callback(_socket, this, OnError);
        emscripten_websocket_set_onclose_callback(_socket, this, OnClose);
        return true;
    }

    void Poll(std::vector<TransportEvent>& events) {
        if (_socket && !_open && !_ended && emscripten_get_now() >= _deadline) {
            Close(DropReason::ConnectFailed);
            End(DropReason::ConnectFailed);
        }
        for (TransportEvent& e : _events) events.push_back(std::move(e));
        _events.clear();
    }

    void Send(std::span<const uint8_t> bytes) {
        if (_open) emscripten_websocket_send_binary(_socket, const_cast<uint8_t*>(bytes.data()), bytes.size());
    }

    // The browser sends what was queued before the close.
    void Close(DropReason reason) {
        if (!_socket) return;
        emscripten_websocket_close(_socket, WebSocketWire::CloseCode(reason), "");
        emscripten_websocket_delete(_socket);
        _socket = 0;
        _open = false;
    }

    void Leave(DropReason reason) {
        Close(reason);
        _ended = true;
        _events.clear();
    }

private:
    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto& link = *static_cast<Link*>(self);
        link._open = true;
        TransportEvent e;
        e.kind = TransportEvent::Kind::Connected;
        link._events.push_back(std::move(e));
        return EM_TRUE;
    }
    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* m, void* self) {
        auto& link = *static_cast<Link*>(self);
        if (m->isText || link._ended) return EM_TRUE;  // the server speaks binary only
        TransportEvent e;
        e.kind = TransportEvent::Kind::Received;
        e.data.assign(m->data, m->data + m->numBytes);
        e.channel = WebSocketWire::ChannelOf(e.data);
        link._events.push_back(std::move(e));
        return EM_TRUE;
    }
    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) { return EM_TRUE; }  // a close follows
    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* c, void* self) {
        auto& link = *static_cast<Link*>(self);
        // Never opened: no server there. Closed without a code of ours: the link was lost.
        const bool said = c->code >= WebSocketWire::kFirstReasonCode || c->code == 1000 || c->code == 1001 ||
                          c->code == 1009;
        const DropReason reason = !link._open ? DropReason::ConnectFailed
                                  : said      ? WebSocketWire::ReasonOf(c->code)
                                              : DropReason::Timeout;
        emscripten_websocket_delete(link._socket);
        link._socket = 0;
        link.End(reason);
        return EM_TRUE;
    }

    void End(DropReason reason) {
        if (_ended) return;
        _ended = true;
        _open = false;
        TransportEvent e;
        e.kind = TransportEvent::Kind::Disconnected;
        e.reason = reason;
        _events.push_back(std::move(e));
    }

    NetworkSettings _settings;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    double _deadline = 0;
    bool _open = false, _ended = false;
    std::vector<TransportEvent> _events;
};

WsClientTransport::WsClientTransport(NetworkSettings settings) : _settings(std::move(settings)) {}

WsClientTransport::~WsClientTransport() = default;

bool WsClientTransport::Connect() {
    if (_link) return false;
    auto link = std::make_shared<Link>(_settings);
    if (!link->Start()) return false;
    _link = std::move(link);
    return true;
}

void WsClientTransport::Poll(std::vector<TransportEvent>& events) {
    if (_link) _link->Poll(events);
}

void WsClientTransport::Send(uint8_t, std::span<const uint8_t> bytes) {
    if (_link) _link->Send(bytes);
}

void WsClientTransport::Disconnect(DropReason reason) {
    if (_link) _link->Leave(reason);
}

// The browser sends as soon as it can.
void WsClientTransport::Flush() {}
