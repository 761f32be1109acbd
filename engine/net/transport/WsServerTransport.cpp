/*
 * Serves many WebSocket connections on one I/O context that runs only inside calls to the
 * transport. Accepted sockets become sessions, which call back into Impl as they open, receive,
 * end or are refused; those callbacks gather events that Poll hands out. Sending only queues on
 * the links, and the next Move, from Flush or Poll, starts the writes. _links owns every
 * connection until it is gone, while _peers finds by id the ones that are open and not yet
 * disconnected. Tick enforces the time and backlog limits.
 */
#include "engine/net/transport/WsServerTransport.h"

#include <poll.h>

#include <chrono>
#include <list>
#include <optional>
#include <unordered_map>

#include <fmt/core.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl/context.hpp>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/WebSocketWire.h"
#include "engine/net/transport/WsServerSession.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
// The kernel's share of a peer's backlog: small enough that a peer that stops reading is seen
// behind within a second or two of updates, large enough for a phone's round trip.
constexpr int kSendBufferBytes = 128 * 1024;
// How long a closing connection may take to send what was queued and its close.
constexpr double kClosingSeconds = 2;
}  // namespace

// Handlers run on the thread that calls the transport, and nothing here is locked, so all calls
// must come from one thread.
class WsServerTransport::Impl final : public WsServerLink::Owner {
public:
    explicit Impl(Settings settings) : _settings(std::move(settings)), _acceptor(_io) {
        // Without a clock from the settings, time is counted in seconds from the making of this
        // object.
        if (!_settings.clock) {
            const auto start = std::chrono::steady_clock::now();
            _settings.clock = [start] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            };
        }
    }

    ~Impl() override {
        for (auto& link : _links) link->Abort();
        boost::system::error_code ignored;
        _acceptor.close(ignored);
        if (_watch) _watch->release();  // the descriptor is the other transport's
    }

    Result<void> Listen();
    Result<void> UseTls();

    double Now() const override { return _settings.clock(); }
    void Opened(WsServerLink& link) override;
    // Queues WebSocketWire's keep-alive for the next flush.
    void KeepAlive(WsServerLink& link);
    void Received(WsServerLink& link, std::vector<uint8_t> message) override;
    void Ended(WsServerLink& link, DropReason reason) override;
    void Refused(WsServerLink& link, const std::string& why) override;

    void Poll(std::vector<TransportEvent>& events);
    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes);
    void Disconnect(PeerId peer, DropReason reason);
    // Writes what the links were sent since the last time, then moves every socket.
    void Move() {
        // An id may be listed twice or have gone since: Write returns if a write is under way, and
        // a missing id is skipped.
        for (PeerId id : _written)
            if (auto it = _peers.find(id); it != _peers.end()) it->second->Write();
        // Cleared before the context runs, since handlers such as Opened add ids for the next
        // Move, which clearing later would lose.
        _written.clear();
        if (_io.stopped()) _io.restart();
        _io.poll();
    }
    void Wait(uint32_t milliseconds, int alsoFd);
    void Drain(uint32_t milliseconds);
    size_t Backlog(PeerId peer) const {
        auto it = _peers.find(peer);
        return it == _peers.end() ? 0 : it->second->Backlog();
    }
    size_t Handshaking() const {
        return static_cast<size_t>(std::count_if(_links.begin(), _links.end(), [](const auto& l) {
            return l->stage == WsServerLink::Stage::Handshake;
        }));
    }
    uint16_t port() const { return _port; }
    bool secure() const { return _tls.has_value(); }

private:
    void Accept();
    void Admit(tcp::socket socket);
    // Deadlines, pings and backlogs, once a poll.
    void Tick(double now);
    void Lost(WsServerLink& link, DropReason reason);
    void Note(const std::string& text) {
        if (_settings.note) _settings.note(text);
    }

    Settings _settings;
    net::io_context _io{1};
    tcp::acceptor _acceptor;
    std::optional<net::ssl::context> _tls;
    uint16_t _port = 0;
    PeerId _nextId = 1;
    std::list<std::shared_ptr<WsServerLink>> _links;   // in the order they came, until gone
    // Plain pointers to links that _links owns: while the transport runs, an entry is removed
    // before its link's stage leaves Open, so no gone link is reached through here.
    std::unordered_map<PeerId, WsServerLink*> _peers;  // open and not yet told to go
    std::vector<TransportEvent> _events;               // since the last Poll
    std::vector<PeerId> _written;                      // sent to since the last Move
    std::optional<net::posix::stream_descriptor> _watch;
    bool _watching = false;
};

Result<void> WsServerTransport::Impl::Listen() {
    boost::system::error_code ec;
    tcp::resolver resolver(_io);
    auto found = resolver.resolve(_settings.bind, std::to_string(_settings.port), tcp::resolver::passive, ec);
    if (ec || found.empty()) return Error{fmt::format("--bind \"{}\": not an address of this machine", _settings.bind)};
    const tcp::endpoint at = found.begin()->endpoint();
    _acceptor.open(at.protocol(), ec);
    // Lets a restarted server bind the port while old connections of the last run linger. Each
    // step runs only if the ones before it succeeded, so ec keeps the first error.
    if (!ec) _acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) _acceptor.bind(at, ec);
    if (!ec) _acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        return Error{fmt::format("--ws-port {}: cannot listen on {}:{} ({})", _settings.port, _settings.bind,
                                 _settings.port, ec.message())};
    // Asked back from the socket, since with port 0 the system picks one.
    _port = _acceptor.local_endpoint().port();
    Accept();
    return {};
}

Result<void> WsServerTransport::Impl::UseTls() {
    // With neither file, _tls stays empty and Admit makes plain sessions.
    if (_settings.tlsCertFile.empty() && _settings.tlsKeyFile.empty()) return {};
    if (_settings.tlsCertFile.empty() || _settings.tlsKeyFile.empty())
        return Error{"--ws-tls-cert and --ws-tls-key go together: give both or neither"};
    _tls.emplace(net::ssl::context::tls_server);
    _tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                      net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    // An idle connection gives its read and write buffers back.
    SSL_CTX_set_mode(_tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
    boost::system::error_code ec;
    _tls->use_certificate_chain_file(_settings.tlsCertFile, ec);
    if (ec)
        return Error{
            fmt::format("--ws-tls-cert {}: not a readable PEM certificate ({})", _settings.tlsCertFile, ec.message())};
    _tls->use_private_key_file(_settings.tlsKeyFile, net::ssl::context::pem, ec);
    if (ec)
        return Error{fmt::format("--ws-tls-key {}: not a readable PEM key for the certificate ({})",
                                 _settings.tlsKeyFile, ec.message())};
    return {};
}

void WsServerTransport::Impl::Accept() {
    _acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        // Closing the acceptor ends the chain; any other error leaves it going, so one failed
        // accept does not stop the server from taking the next connection.
        if (ec == net::error::operation_aborted || !_acceptor.is_open()) return;
        if (!ec) Admit(std::move(socket));
        Accept();
    });
}

void WsServerTransport::Impl::Admit(tcp::socket socket) {
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    socket.set_option(net::socket_base::send_buffer_size(kSendBufferBytes), ec);
    // Links in every stage count. With 100 peers and 20 handshakes allowed, a socket that finds
    // 120 links is dropped before a session is made.
    if (_links.size() >= _settings.maxPeers + _settings.maxHandshakes) {
        Note("a WebSocket connection refused: no free connection slot");
        return;  // the socket closes as it goes
    }
    // The oldest handshake has had the longest to finish: it makes room.
    if (Handshaking() >= _settings.maxHandshakes)
        for (auto& link : _links)
            if (link->stage == WsServerLink::Stage::Handshake) {
                Note(fmt::format("a WebSocket handshake from {} closed: {} open at once", link->Address(),
                                 _settings.maxHandshakes));
                link->Abort();
                // _links is in order of arrival, so the first one still in its handshake is the
                // oldest, and closing one is enough for the one coming in.
                break;
            }
    std::erase_if(_links, [](const auto& l) { return l->stage == WsServerLink::Stage::Gone; });
    std::shared_ptr<WsServerLink> link;
    if (_tls) {
        using Session = WsServerSession<boost::beast::ssl_stream<tcp::socket>>;
        link = std::make_shared<Session>(*this,
                                         Session::Limits{_settings.handshakeBytes, _settings.maxMessageBytes,
                                                         &_settings.allowedOrigins},
                                         std::move(socket), *_tls);
    } else {
        using Session = WsServerSession<tcp::socket>;
        link = std::make_shared<Session>(*this,
                                         Session::Limits{_settings.handshakeBytes, _settings.maxMessageBytes,
                                                         &_settings.allowedOrigins},
                                         std::move(socket));
    }
    link->deadline = Now() + _settings.handshakeSeconds;
    _links.push_back(link);
    link->Start();
}

void WsServerTransport::Impl::Opened(WsServerLink& link) {
    // Ids are handed out here, not in Admit, so connections that never finish the handshake use
    // none.
    link.id = _nextId++;
    _peers.emplace(link.id, &link);
    // The first thing it hears: this server's quiet links are kept heard.
    KeepAlive(link);
    TransportEvent e;
    e.kind = TransportEvent::Kind::Connected;
    e.peer = link.id;
    _events.push_back(std::move(e));
}

void WsServerTransport::Impl::Received(WsServerLink& link, std::vector<uint8_t> message) {
    // A link told to close still reads; what it sends is dropped, as the caller has already let go
    // of the peer.
    if (link.stage != WsServerLink::Stage::Open) return;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Received;
    e.peer = link.id;
    e.channel = WebSocketWire::ChannelOf(message);
    e.data = std::move(message);
    _events.push_back(std::move(e));
}

void WsServerTransport::Impl::Ended(WsServerLink& link, DropReason reason) {
    // Erasing the id means each peer's end is reported at most once, and a peer dropped by
    // Disconnect, no longer in _peers, gets no event.
    if (link.stage != WsServerLink::Stage::Open || _peers.erase(link.id) == 0) return;
    TransportEvent e;
    e.peer = link.id;
    if (reason == DropReason::Oversize) {
        e.kind = TransportEvent::Kind::Oversize;
        // The read stopped at the limit, so the real size is not known here; one over stands for
        // it, 4801 for a limit of 4800.
        e.size = _settings.maxMessageBytes + 1;
    } else {
        e.kind = TransportEvent::Kind::Disconnected;
        e.reason = reason;
    }
    _events.push_back(std::move(e));
}

void WsServerTransport::Impl::Refused(WsServerLink& link, const std::string& why) {
    Note(fmt::format("a WebSocket connection from {} refused: {}", link.Address(), why));
}

void WsServerTransport::Impl::KeepAlive(WsServerLink& link) {
    // Built once and shared by all links, as messages are never changed after queuing.
    static const WsServerLink::Message keepAlive = std::make_shared<const std::vector<uint8_t>>(
        WebSocketWire::KeepAlive().begin(), WebSocketWire::KeepAlive().end());
    link.Queue(keepAlive);
    _written.push_back(link.id);
}

void WsServerTransport::Impl::Lost(WsServerLink& link, DropReason reason) {
    // Ended needs the stage to be still Open, and Abort sets it to Gone.
    Ended(link, reason);
    link.Abort();
}

void WsServerTransport::Impl::Tick(double now) {
    const double silence = _settings.timeoutMs / 1000.0;
    // Abort and Lost only mark a link as gone; removal waits until after the loop, which keeps the
    // iteration valid.
    for (auto& link : _links) {
        WsServerLink& l = *link;
        switch (l.stage) {
            case WsServerLink::Stage::Handshake:
                if (now >= l.deadline) {
                    Note(fmt::format("a WebSocket handshake from {} closed: not finished within {} s", l.Address(),
                                     _settings.handshakeSeconds));
                    l.Abort();
                }
                break;
            case WsServerLink::Stage::Closing:
                if (now >= l.deadline) l.Abort();
                break;
            case WsServerLink::Stage::Open: {
                if (now - l.lastHeard >= silence) {
                    Lost(l, DropReason::Timeout);
                    break;
                }
                // With a timeout of 10000 ms, silence is 10 s: pings start after 2.5 s unheard and
                // go at least 2.5 s apart.
                if (now - l.lastHeard >= silence / 4 && now - l.lastPing >= silence / 4 && !l.pinging) {
                    l.lastPing = now;
                    l.Ping();
                }
                // Only with an empty backlog: a peer with data still waiting will hear from the
                // server anyway.
                if (now - l.lastSent >= _settings.keepAliveSeconds && l.Backlog() == 0) KeepAlive(l);
                const size_t backlog = l.Backlog();
                // Say behindBytes is 1000, mostBehindBytes 5000 and behindSeconds 3. A backlog of
                // 1200 at time 10 sets behindSince to 10, and if no later poll finds it at 1000 or
                // less, the peer is dropped at 13. A backlog of 5001 drops it at once.
                if (backlog <= _settings.behindBytes) l.behindSince = -1;
                else if (l.behindSince < 0) l.behindSince = now;
                if (backlog > _settings.mostBehindBytes ||
                    (l.behindSince >= 0 && now - l.behindSince >= _settings.behindSeconds))
                    Lost(l, DropReason::TooSlow);
                break;
            }
            case WsServerLink::Stage::Gone: break;
        }
    }
    std::erase_if(_links, [](const auto& l) { return l->stage == WsServerLink::Stage::Gone; });
}

void WsServerTransport::Impl::Poll(std::vector<TransportEvent>& events) {
    // Sockets are read before the limits are judged, so that data already waiting counts as heard
    // before silence is measured.
    Move();
    Tick(Now());
    for (TransportEvent& e : _events) events.push_back(std::move(e));
    _events.clear();
}

void WsServerTransport::Impl::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    // One copy shared by every receiver.
    auto message = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    for (PeerId id : peers) {
        auto it = _peers.find(id);
        if (it == _peers.end()) continue;
        // On a peer that is behind, a later state update may replace an earlier one; other
        // messages all stay in the queue, in order.
        if (channel == NetLimits::kStateChannel) it->second->QueueStates(message);
        else it->second->Queue(message);
        _written.push_back(id);
    }
}

void WsServerTransport::Impl::Disconnect(PeerId peer, DropReason reason) {
    auto it = _peers.find(peer);
    if (it == _peers.end()) return;
    WsServerLink& link = *it->second;
    // Removed first, so that nothing more is queued for the peer and its end makes no event.
    _peers.erase(it);
    // Tick aborts the link at this time if the peer has not taken the rest and the close by then.
    link.deadline = Now() + kClosingSeconds;
    link.Close(reason);
}

void WsServerTransport::Impl::Wait(uint32_t milliseconds, int alsoFd) {
    // Events gathered by an earlier Flush may already wait for Poll, and sleeping would delay
    // them.
    if (!_events.empty()) return;
    if (alsoFd >= 0) {
        // Already readable: no wait at all.
        pollfd p{alsoFd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) return;
        // The descriptor is wrapped once and kept, so each call must pass the same one.
        if (!_watch) _watch.emplace(_io, alsoFd);
        if (!_watching) {
            // The wait can outlast this call; the flag keeps the next call from adding a second
            // one.
            _watching = true;
            _watch->async_wait(net::posix::descriptor_base::wait_read,
                               [this](boost::system::error_code) { _watching = false; });
        }
    }
    if (_io.stopped()) _io.restart();
    // Returns after the first handler or at the time limit; other ready handlers run at the next
    // Move.
    _io.run_one_for(std::chrono::milliseconds(milliseconds));
}

void WsServerTransport::Impl::Drain(uint32_t milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Also removes links that have finished closing, which is what lets the loop end early.
        Tick(Now());
        const bool closing = std::any_of(_links.begin(), _links.end(),
                                         [](const auto& l) { return l->stage == WsServerLink::Stage::Closing; });
        // When the time given is shorter than kClosingSeconds, links may still be closing on
        // return.
        if (!closing || std::chrono::steady_clock::now() >= end) break;
        if (_io.stopped()) _io.restart();
        _io.run_for(std::chrono::milliseconds(5));
    }
}

Result<std::unique_ptr<WsServerTransport>> WsServerTransport::Open(const Settings& settings) {
    auto impl = std::make_unique<Impl>(settings);
    // The certificate is loaded before the port opens, so a bad file fails without a connection
    // ever being accepted.
    if (Result<void> tls = impl->UseTls(); !tls) return Error{tls.ErrorMessage()};
    if (Result<void> listening = impl->Listen(); !listening) return Error{listening.ErrorMessage()};
    return std::unique_ptr<WsServerTransport>(new WsServerTransport(std::move(impl)));
}

WsServerTransport::WsServerTransport(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
WsServerTransport::~WsServerTransport() = default;
uint16_t WsServerTransport::port() const { return _impl->port(); }
bool WsServerTransport::secure() const { return _impl->secure(); }
void WsServerTransport::Poll(std::vector<TransportEvent>& events) { _impl->Poll(events); }
void WsServerTransport::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    _impl->Send(peers, channel, bytes);
}
void WsServerTransport::Disconnect(PeerId peer, DropReason reason) { _impl->Disconnect(peer, reason); }
// Flush also reads: what arrives waits in _events for the next Poll.
void WsServerTransport::Flush() { _impl->Move(); }
void WsServerTransport::Wait(uint32_t milliseconds, int alsoFd) { _impl->Wait(milliseconds, alsoFd); }
void WsServerTransport::Drain(uint32_t milliseconds) { _impl->Drain(milliseconds); }
size_t WsServerTransport::Backlog(PeerId peer) const { return _impl->Backlog(peer); }
size_t WsServerTransport::Handshaking() const { return _impl->Handshaking(); }
