#include "engine/net/transport/WsClientTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <fmt/core.h>

#include "engine/net/transport/WebSocketWire.h"

namespace {

// The browser's WebSocket: its events arrive between frames, on the page's one thread, and wait
// for the next Poll. The browser answers the server's pings itself and says when the connection
// is gone.
class BrowserLink final : public WsClientLink {
public:
    using WsClientLink::WsClientLink;
    ~BrowserLink() override { Close(DropReason::ClientLeft); }

    // The browser sends as soon as it can.
    void Send(std::span<const uint8_t> bytes) override {
        if (_open) emscripten_websocket_send_binary(_socket, const_cast<uint8_t*>(bytes.data()), bytes.size());
    }

    void Leave(DropReason reason) override {
        Close(reason);
        Forget();
    }

    // The pings are the browser's, unseen here: silence is told only by a server that sends
    // keep-alives, which an older one does not.
    double SecondsSinceHeard() const override {
        return _open && _keptAlive ? (emscripten_get_now() - _lastHeard) / 1000 : 0;
    }

private:
    bool Start() override {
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
        emscripten_websocket_set_onopen_callback(_socket, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(_socket, this, OnMessage);
        emscripten_websocket_set_onerror_callback(_socket, this, OnError);
        emscripten_websocket_set_onclose_callback(_socket, this, OnClose);
        return true;
    }

    // What came while the page did not poll (a long frame, a hidden tab) may still wait behind
    // it: silence is counted from the first poll after such a gap.
    void Service() override {
        const double now = emscripten_get_now();
        if (now - _lastPoll > kPollGapMs) _lastHeard = now;
        _lastPoll = now;
    }

    // Ours to end is only a connect that did not open in time; the browser ends the others.
    void Abort() override { Close(DropReason::ConnectFailed); }

    // The browser sends what was queued before the close.
    void Close(DropReason reason) {
        if (!_socket) return;
        emscripten_websocket_close(_socket, WebSocketWire::CloseCode(reason), "");
        emscripten_websocket_delete(_socket);
        _socket = 0;
        _open = false;
    }

    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto& link = *static_cast<BrowserLink*>(self);
        link._lastHeard = emscripten_get_now();
        link.Opened();
        return EM_TRUE;
    }
    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* m, void* self) {
        auto& link = *static_cast<BrowserLink*>(self);
        link._lastHeard = emscripten_get_now();
        if (!m->isText) link.Received({m->data, m->numBytes});  // binary only
        return EM_TRUE;
    }
    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) { return EM_TRUE; }  // a close follows
    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* c, void* self) {
        auto& link = *static_cast<BrowserLink*>(self);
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

    static constexpr double kPollGapMs = 1000;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    double _lastHeard = 0, _lastPoll = 0;  // the page's clock, ms
};

}  // namespace

bool WsClientTransport::Connect() {
    if (_link) return false;
    auto link = std::make_shared<BrowserLink>(_settings);
    if (!link->Connect()) return false;
    _link = std::move(link);
    return true;
}
