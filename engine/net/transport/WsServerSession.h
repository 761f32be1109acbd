/*
 * Carries one server connection from an accepted socket to its close. Control goes from the
 * optional TLS handshake to reading the upgrade request as plain HTTP, checking it, accepting it
 * and then reading messages in a loop. Writes and the close are started by the base link, which
 * learns through Wrote that the next may go. Each pending operation holds the session by a shared
 * pointer, so the owner may drop it while handlers are still to run. Failures, refusals and
 * finished closes end in Abort, which marks the link gone for the owner to remove.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/net/transport/WebSocketWire.h"
#include "engine/net/transport/WsServerLink.h"

// A server connection's stream work over TCP (Next = a socket) or TLS (an ssl_stream): the
// handshake with its checks, the read loop, one write at a time, pings and the close. Only
// WsServerTransport.cpp includes it, to keep Beast out of every other file.
template <class Next>
class WsServerSession final : public WsServerLink, public std::enable_shared_from_this<WsServerSession<Next>> {
public:
    // allowedOrigins points at the owner's list, which must outlive the session; null or an empty
    // list lets every origin in.
    struct Limits {
        size_t handshakeBytes = 8192;
        size_t maxMessageBytes = 4800;
        const std::vector<std::string>* allowedOrigins = nullptr;
    };
    static constexpr bool kSecure = !std::is_same_v<Next, boost::asio::ip::tcp::socket>;

    template <class... Args>
    WsServerSession(Owner& owner, Limits limits, Args&&... args)
        : WsServerLink(owner), _limits(limits), _ws(std::forward<Args>(args)...) {}

    void Start() override {
        if constexpr (kSecure) {
            _ws.next_layer().async_handshake(boost::asio::ssl::stream_base::server,
                                             [self = this->shared_from_this()](boost::beast::error_code ec) {
                                                 if (ec) return self->Failed(ec, "the TLS handshake failed");
                                                 self->ReadRequest();
                                             });
        } else {
            ReadRequest();
        }
    }

    void Abort() override {
        // Set before the socket closes, so that Failed ignores errors from whatever was still
        // under way.
        stage = Stage::Gone;
        boost::beast::error_code ignored;
        boost::beast::get_lowest_layer(_ws).close(ignored);
    }

    void Ping() override {
        pinging = true;
        _ws.async_ping({}, [self = this->shared_from_this()](boost::beast::error_code) { self->pinging = false; });
    }

    std::string Address() const override {
        boost::beast::error_code ec;
        auto at = boost::beast::get_lowest_layer(_ws).remote_endpoint(ec);
        return ec ? std::string("?") : at.address().to_string() + ":" + std::to_string(at.port());
    }

protected:
    void StartWrite(const std::vector<uint8_t>& message) override {
        // Nothing is copied: the message must stay alive until the handler runs, which the base
        // link ensures by keeping it at the front of its queue until Wrote.
        _ws.async_write(boost::asio::buffer(message),
                        [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
                            if (ec) return self->Failed(ec, {});
                            self->Wrote();
                        });
    }

    void StartClose(uint16_t code) override {
        _ws.async_close(boost::beast::websocket::close_reason(code),
                        [self = this->shared_from_this()](boost::beast::error_code) { self->Abort(); });
    }

private:
    using Request = boost::beast::http::request_parser<boost::beast::http::empty_body>;

    // The upgrade request, within the size limit (the deadline is the transport's).
    void ReadRequest() {
        _handshake = std::make_unique<Handshake>(_limits.handshakeBytes);
        _handshake->request.header_limit(static_cast<uint32_t>(_limits.handshakeBytes));
        _handshake->request.body_limit(0);
        // Read from the layer under the WebSocket stream, which does not speak its protocol until
        // the request is accepted.
        boost::beast::http::async_read(_ws.next_layer(), _handshake->buffer, _handshake->request,
                                       [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
                                           if (ec)
                                               return self->Failed(ec,
                                                                   "the upgrade request was unreadable or too large");
                                           self->Upgrade();
                                       });
    }

    void Upgrade() {
        namespace http = boost::beast::http;
        const auto& request = _handshake->request.get();
        if (!boost::beast::websocket::is_upgrade(request))
            return Refuse(http::status::bad_request, "not a WebSocket upgrade");
        // A request without an Origin header passes, as clients outside a browser may send none.
        // Otherwise the origin must equal a listed one exactly, scheme and port included.
        const std::string origin(request[http::field::origin]);
        if (!origin.empty() && _limits.allowedOrigins && !_limits.allowedOrigins->empty() &&
            std::find(_limits.allowedOrigins->begin(), _limits.allowedOrigins->end(), origin) ==
                _limits.allowedOrigins->end())
            return Refuse(http::status::forbidden, "origin \"" + origin.substr(0, 100) + "\" is not allowed");
        // A longer message fails the read with message_too_big, which Failed reports as Oversize.
        _ws.read_message_max(_limits.maxMessageBytes);
        _ws.auto_fragment(false);
        _ws.write_buffer_bytes(512);
        _ws.binary(true);
        // Called for pings, pongs and closes while a read is pending. It captures this alone: the
        // stream stores it, and a shared pointer would keep the session alive through itself.
        _ws.control_callback(
            [this](boost::beast::websocket::frame_type, boost::beast::string_view) { lastHeard = owner().Now(); });
        _ws.async_accept(request, [self = this->shared_from_this()](boost::beast::error_code ec) {
            if (ec) return self->Failed(ec, "the upgrade failed");
            // The request lives in _handshake, so it is freed only now that the accept has
            // finished with it.
            self->_handshake.reset();
            // The stage comes first: in Handshake the base link writes nothing, and the owner's
            // Ended reports nothing.
            self->stage = Stage::Open;
            self->lastHeard = self->owner().Now();
            self->owner().Opened(*self);
            self->Read();
        });
    }

    void Refuse(boost::beast::http::status status, const std::string& why) {
        namespace http = boost::beast::http;
        // The handler holds the response, because the write refers to it until it is over. The
        // stage stays Handshake meanwhile, so the owner's handshake deadline still covers a peer
        // that does not read.
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::connection, "close");
        response->set(http::field::content_type, "text/plain");
        response->body() = why + "\n";
        response->prepare_payload();
        owner().Refused(*this, why);
        http::async_write(_ws.next_layer(), *response,
                          [self = this->shared_from_this(), response](boost::beast::error_code, size_t) {
                              self->Abort();
                          });
    }

    void Read() {
        _ws.async_read(_in, [self = this->shared_from_this()](boost::beast::error_code ec, size_t) {
            if (ec) return self->Failed(ec, {});
            self->lastHeard = self->owner().Now();
            const auto data = self->_in.cdata();
            const auto* p = static_cast<const uint8_t*>(data.data());
            self->owner().Received(*self, std::vector<uint8_t>(p, p + data.size()));
            self->_in.clear();
            // A rare large message leaves no large buffer behind on an idle peer.
            if (self->_in.capacity() > 2048) self->_in.shrink_to_fit();
            // Reading goes on while closing, since pongs and the peer's own close frame are seen
            // only during a read.
            if (self->stage == Stage::Open || self->stage == Stage::Closing) self->Read();
        });
    }

    // A failed step: the handshake's is refused (for the log), an open connection's ends.
    void Failed(boost::beast::error_code ec, const std::string& during) {
        namespace websocket = boost::beast::websocket;
        // A lost link can fail both its read and its write; the first failure aborts, and the
        // second stops here.
        if (stage == Stage::Gone || ec == boost::asio::error::operation_aborted) return;
        if (stage == Stage::Handshake) {
            owner().Refused(*this, during);
            return Abort();
        }
        DropReason reason = DropReason::Timeout;  // the link was lost without a word
        if (ec == websocket::error::message_too_big) reason = DropReason::Oversize;
        else if (ec == websocket::error::closed) reason = WebSocketWire::ReasonOf(_ws.reason().code);
        // Comes before Abort, because the owner reports the end only of a link whose stage is
        // still Open.
        owner().Ended(*this, reason);
        Abort();
    }

    struct Handshake {
        // The buffer refuses to grow past this size.
        explicit Handshake(size_t bytes) : buffer(bytes) {}
        boost::beast::flat_buffer buffer;
        Request request;
    };

    Limits _limits;
    boost::beast::websocket::stream<Next> _ws;
    std::unique_ptr<Handshake> _handshake;  // until the upgrade
    boost::beast::flat_buffer _in;
};
