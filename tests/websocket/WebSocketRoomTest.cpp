#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/core.h>

#include "WsFixture.h"

namespace {

// A desktop player over ENet and a browser over WebSocket in one room: each sees the other
// enter, and the other's procedures, creations and state, stamped with the true sender, on the
// channel they belong to, exactly as between two ENet peers.
TEST(WebSocketRooms, AnEnetPeerAndAWebSocketPeerShareARoomAsTwoEnetPeersDo) {
    WsRoomServer server;
    auto desk = Peer::Enet(server.enet->port());
    auto web = Peer::Ws(server.ws->port());
    std::vector<Peer*> both = {desk.get(), web.get()};
    ASSERT_TRUE(server.Until(both, [&] { return desk->connected && web->connected; }));
    desk->Greet("Desk");
    web->Greet("Web");
    ASSERT_TRUE(server.Until(both, [&] { return desk->Last<Msg::Welcome>() && web->Last<Msg::Welcome>(); }));
    desk->Send(Msg::CreateRoom{20});
    ASSERT_TRUE(server.Until(both, [&] { return desk->actor != 0; }));
    web->Send(Msg::JoinRandom{});
    ASSERT_TRUE(server.Until(both, [&] { return web->actor != 0 && desk->Last<Msg::PersonEntered>(); }));
    EXPECT_EQ(web->Last<Msg::Joined>()->room, desk->Last<Msg::Joined>()->room);
    EXPECT_EQ(desk->Last<Msg::PersonEntered>()->nickName, "Web");

    for (Peer* from : both) {
        Peer* to = from == desk.get() ? web.get() : desk.get();
        SCOPED_TRACE(from == desk.get() ? "desktop to browser" : "browser to desktop");
        const int32_t view = from->actor * NetLimits::kViewsPerActor;
        from->Send(Msg::Instantiate{from->actor, view, "Player", Vec3{1, 2, 3}, Quaternion{}});
        from->Send(Msg::Rpc{from->actor, view, RpcTarget::Others, "Wave", {NetValue(7)}});
        Msg::State state;
        state.sender = from->actor;
        state.sequence = 1;
        state.views.push_back({view, {NetValue(Vec3{4, 5, 6})}});
        from->Send(state);
        ASSERT_TRUE(server.Until(both, [&] { return to->Last<Msg::States>() && to->Last<Msg::Rpc>(); }));
        EXPECT_EQ(to->Last<Msg::Instantiate>()->sender, from->actor);
        EXPECT_EQ(to->Last<Msg::Rpc>()->procedure, "Wave");
        EXPECT_EQ(to->Last<Msg::Rpc>()->sender, from->actor);
        ASSERT_EQ(to->Last<Msg::States>()->states.size(), 1u);
        EXPECT_EQ(to->Last<Msg::States>()->states[0], state);
        EXPECT_EQ(to->channels.back(), NetLimits::kStateChannel);
        to->received.clear();
        to->channels.clear();
    }
    // The room logic referees both alike: a forged sender from the browser is dropped with its reason.
    web->Send(Msg::Rpc{desk->actor, 0, RpcTarget::Others, "Forged", {}});
    ASSERT_TRUE(server.Until(both, [&] { return web->ended.has_value() && desk->Last<Msg::PersonLeft>(); }));
    EXPECT_EQ(*web->ended, DropReason::ForgedSender);
}

// Makes a throwaway self-signed certificate for localhost with the openssl command.
struct Certificate {
    Certificate() {
        dir = std::filesystem::temp_directory_path() / fmt::format("tumblerun-ws-{}", ::getpid());
        std::filesystem::create_directories(dir);
        cert = (dir / "cert.pem").string();
        key = (dir / "key.pem").string();
        const std::string command = fmt::format(
            "{} req -x509 -newkey rsa:2048 -nodes -keyout {} -out {} -days 1 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost >/dev/null 2>&1",
            OPENSSL_COMMAND, key, cert);
        made = std::system(command.c_str()) == 0;
    }
    ~Certificate() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string cert, key;
    bool made = false;
};

// Over TLS a client that trusts the certificate gets in and is served; one that does not trust
// it, or speaks plain WebSocket to the TLS port, never connects; a certificate that cannot be
// read is a clear error at the start.
TEST(WebSocketRooms, TlsServesAClientThatTrustsTheCertificateAndOnlyThatOne) {
    Certificate certificate;
    ASSERT_TRUE(certificate.made);
    WsServerTransport::Settings s;
    s.tlsCertFile = certificate.cert;
    s.tlsKeyFile = certificate.key;
    WsRoomServer server(s);
    ASSERT_TRUE(server.ws->secure());
    auto trusting = Peer::Ws(server.ws->port(), "localhost", "wss", certificate.cert);
    ASSERT_TRUE(server.Until({trusting.get()}, [&] { return trusting->connected; }));
    trusting->Greet("Secure");
    ASSERT_TRUE(server.Until({trusting.get()}, [&] { return trusting->Last<Msg::Welcome>() != nullptr; }));

    auto doubting = Peer::Ws(server.ws->port(), "localhost", "wss");
    auto plain = Peer::Ws(server.ws->port(), "localhost", "ws");
    ASSERT_TRUE(server.Until(
        {doubting.get(), plain.get()}, [&] { return doubting->ended && plain->ended; }, 8000));
    EXPECT_EQ(*doubting->ended, DropReason::ConnectFailed);
    EXPECT_EQ(*plain->ended, DropReason::ConnectFailed);
    EXPECT_EQ(server.rooms->peerCount(), 1u);

    WsServerTransport::Settings bad = s;
    bad.tlsCertFile = certificate.key;  // a key is not a certificate
    auto refused = WsServerTransport::Open(bad);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.ErrorMessage().find("--ws-tls-cert"), std::string::npos) << refused.ErrorMessage();
    bad = s;
    bad.tlsKeyFile.clear();
    EXPECT_FALSE(WsServerTransport::Open(bad));
}

}  // namespace
