/*
 * Runs one WebSocket client connection over Boost.Beast, plain or TLS, as a chain of asynchronous
 * steps: resolve, connect, optional TLS handshake, upgrade, then a read loop beside a
 * one-at-a-time write loop. The steps advance only while the I/O context runs, which the link sees
 * to on its own context and, except while leaving, leaves to the owner of a shared one. Errors
 * from connecting, reading and writing meet in Failed, which picks the drop reason from the state
 * the link is in. Leaving sends what is queued, then a close frame, and waits a bounded time for
 * both.
 */
#include "engine/net/transport/WsClientTransport.h"

#include <chrono>
#include <deque>
#include <optional>
#include <type_traits>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/WebSocketWire.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = WsClientLink::Clock;

namespace {

// How long a leave waits for what was queued, and the close, to go out.
constexpr int kLeaveWaitMs = 1000;

template <class Next>
class ClientLink final : public WsClientLink, public std::enable_shared_from_this<ClientLink<Next>> {
public:
    static constexpr bool kSecure = !std::is_same_v<Next, tcp::socket>;

    // A null shared context makes the link create and own one. The extra arguments go to the
    // stream after the context: the TLS context for wss, nothing for plain TCP.
    template <class... Args>
    ClientLink(const NetworkSettings& settings, net::io_context* shared, Args&&... args)
        : WsClientLink(settings),
          _own(shared ? nullptr : std::make_unique<net::io_context>(1)),
          _io(shared ? *shared : *_own),
          _resolver(_io),
          _ws(_io, std::forward<Args>(args)...) {}

    // Every handler holds the link, so that on an I/O context shared with others it lives until
    // its last one has run. On its own context, what is left is run here, while the transport
    // still holds it: the context is never destroyed from inside its own handler.
    void Shutdown() override {
        if (_open) Leave(DropReason::ClientLeft);
        Abort();
        // Set after the leave, so that handlers still to run cannot report an end any more: Failed
        // returns at once.
        _ended = true;
        _resolver.cancel();
        if (!_own) return;
        // Cancelled handlers each hold a reference to the link, and running them here releases it.
        // The loop stops once the context runs out of work, or after 200 ms.
        const auto end = Clock::now() + std::chrono::milliseconds(200);
        while (!_own->stopped() && Clock::now() < end) _own->run_for(std::chrono::milliseconds(5));
    }

    void Send(std::span<const uint8_t> bytes) override {
        if (!_open) return;
        // The bytes are copied, since the write may finish long after this returns. Adding at the
        // back of a deque leaves the front message, which a write may be using, where it is.
        _queue.emplace_back(bytes.begin(), bytes.end());
        Pump();
    }

    void Leave(DropReason reason) override {
        if (!_open) return Abort();
        _open = false;
        _closing = true;
        _closeCode = WebSocketWire::CloseCode(reason);
        Pump();
        const auto end = Clock::now() + std::chrono::milliseconds(kLeaveWaitMs);
        // Pump's close handler or Failed clears _closing; otherwise the wait ends at the time
        // limit. On a shared context these turns also run handlers of the other connections.
        while (_closing && Clock::now() < end) {
            if (_io.stopped()) _io.restart();
            _io.run_one_for(std::chrono::milliseconds(5));
        }
        Abort();
        Forget();
    }

    void Flush() override {
        if (_own) Move();
    }

    void Abandon() override {
        Forget();
        Abort();
    }

    double SecondsSinceHeard() const override {
        return _open ? std::chrono::duration<double>(Clock::now() - _lastHeard).count() : 0;
    }

private:
    bool Start() override {
        _resolver.async_resolve(_settings.serverAddress, std::to_string(_settings.port),
                                [this, self = this->shared_from_this()](beast::error_code ec,
                                                                        tcp::resolver::results_type found) {
                                    if (ec) return Failed(ec);
                                    net::async_connect(beast::get_lowest_layer(_ws), found,
                                                       [this, self](beast::error_code e, const tcp::endpoint&) {
                                                           if (e) return Failed(e);
                                                           Secure();
                                                       });
                                });
        return true;
    }

    void Service() override {
        // A shared context is serviced by its owner once for all its connections.
        if (_own) Move();
        const auto now = Clock::now();
        const auto silence = std::chrono::milliseconds(_settings.timeoutMs);
        if (_open && now - _lastHeard >= silence) End(DropReason::Timeout);
        // With a timeout of 8000 ms, the first ping goes after 2000 ms of silence and further ones
        // at least 2000 ms apart, until the link ends at 8000 ms. A pong moves _lastHeard on
        // through the control callback. Beast allows one ping at a time, hence _pinging.
        if (_open && !_pinging && now - _lastHeard >= silence / 4 && now - _lastPing >= silence / 4) {
            _pinging = true;
            _lastPing = now;
            _ws.async_ping({}, [this, self = this->shared_from_this()](beast::error_code) { _pinging = false; });
        }
    }

    void Move() {
        if (_io.stopped()) _io.restart();
        _io.poll();
    }

    void Secure() {
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).set_option(tcp::no_delay(true), ignored);
        if constexpr (kSecure) {
            // Sent in the TLS hello, so that a host serving several names can pick the right
            // certificate; the callback below then checks the certificate against the same name.
            SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), _settings.serverAddress.c_str());
            _ws.next_layer().set_verify_callback(net::ssl::host_name_verification(_settings.serverAddress));
            _ws.next_layer().async_handshake(net::ssl::stream_base::client,
                                             [this, self = this->shared_from_this()](beast::error_code ec) {
                                                 if (ec) return Failed(ec);
                                                 Upgrade();
                                             });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        _ws.read_message_max(NetLimits::kMaxServerMessageBytes);
        _ws.auto_fragment(false);
        _ws.binary(true);
        // Pings and pongs count as hearing the server. The callback captures only this, because it
        // is stored in the stream, and a shared pointer there would keep the link alive for good.
        _ws.control_callback([this](websocket::frame_type, beast::string_view) { _lastHeard = Clock::now(); });
        const std::string host = _settings.serverAddress + ":" + std::to_string(_settings.port);
        _ws.async_handshake(host, "/", [this, self = this->shared_from_this()](beast::error_code ec) {
            if (ec) return Failed(ec);
            _lastHeard = _lastPing = Clock::now();
            Opened();
            Read();
        });
    }

    void Read() {
        _ws.async_read(_in, [this, self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return Failed(ec);
            _lastHeard = Clock::now();
            const auto data = _in.cdata();
            Received({static_cast<const uint8_t*>(data.data()), data.size()});
            _in.clear();
            Read();
        });
    }

    void Pump() {
        // Beast allows one write at a time; the handler of the running one calls Pump again for
        // the rest.
        if (_writing) return;
        if (!_queue.empty()) {
            _writing = true;
            _ws.async_write(net::buffer(_queue.front()),
                            [this, self = this->shared_from_this()](beast::error_code ec, size_t) {
                                _writing = false;
                                if (ec) return Failed(ec);
                                // The write reads straight from the front message, so it is
                                // removed only once the write is over.
                                _queue.pop_front();
                                Pump();
                            });
        } else if (_closing && !_closeSent) {
            _closeSent = true;
            _ws.async_close(websocket::close_reason(_closeCode),
                            [this, self = this->shared_from_this()](beast::error_code) { _closing = false; });
        }
    }

    void Failed(beast::error_code ec) {
        // Operations cut off by Abort end with operation_aborted, which is not a loss to report.
        if (ec == net::error::operation_aborted || _ended) return;
        if (_closing) {
            _closing = false;
            return;
        }
        if (!_open) return End(DropReason::ConnectFailed);
        if (ec == websocket::error::closed) return End(WebSocketWire::ReasonOf(_ws.reason().code));
        // A read over the size limit set in Upgrade is the server's doing; any other error on an
        // open link counts as the link lost.
        End(ec == websocket::error::message_too_big ? DropReason::ServerMisbehaved : DropReason::Timeout);
    }

    void Abort() override {
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).close(ignored);
    }

    std::unique_ptr<net::io_context> _own;
    // _own is declared before _resolver and _ws: members are destroyed in reverse, so the stream
    // and the resolver go before their context.
    net::io_context& _io;
    tcp::resolver _resolver;
    websocket::stream<Next> _ws;
    beast::flat_buffer _in;
    std::deque<std::vector<uint8_t>> _queue;
    Clock::time_point _lastHeard, _lastPing;
    bool _writing = false, _pinging = false;
    bool _closing = false, _closeSent = false;
    uint16_t _closeCode = 0;
};

// The TLS context of one wss connection: the system's trusted roots and the settings' own.
std::optional<net::ssl::context> TlsContext(const NetworkSettings& settings) {
    net::ssl::context context(net::ssl::context::tls_client);
    beast::error_code ec;
    context.set_default_verify_paths(ec);
    if (!settings.tlsTrustFile.empty()) context.load_verify_file(settings.tlsTrustFile, ec);
    if (ec) return std::nullopt;
    context.set_verify_mode(net::ssl::verify_peer);
    return context;
}

}  // namespace

bool WsClientTransport::Connect() {
    if (_link) return false;
    // Any scheme but "wss", an empty one included, goes over plain TCP.
    if (_settings.scheme == "wss") {
        auto context = TlsContext(_settings);
        if (!context) return false;
        _tls = std::make_shared<net::ssl::context>(std::move(*context));
        _link = std::make_shared<ClientLink<beast::ssl_stream<tcp::socket>>>(_settings, _shared, *_tls);
    } else {
        _link = std::make_shared<ClientLink<tcp::socket>>(_settings, _shared);
    }
    return _link->Connect();
}
