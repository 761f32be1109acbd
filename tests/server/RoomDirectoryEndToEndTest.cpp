#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "engine/core/Host.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/server/RedisRoomDirectory.h"
#include "engine/net/transport/EnetClientTransport.h"
#include "tests/support/RedisFixture.h"

namespace {

constexpr double kExpirySeconds = 1.5;

// Two room servers sharing their directory in it.
class RoomDirectoryEndToEnd : public WithRedis {
protected:
    void SetUp() override {
        WithRedis::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 2; ++i) {
            address[i] = "127.0.0.1:" + std::to_string(FreePort(SOCK_DGRAM));
            servers[i] = std::make_unique<ChildProcess>(
                std::vector<std::string>{TUMBLERUN_SERVER, "--port", address[i].substr(10), "--redis",
                                         "127.0.0.1:" + std::to_string(redisPort), "--public-address", address[i],
                                         "--redis-expiry", std::to_string(kExpirySeconds), "--max-peers", "16"});
            ASSERT_TRUE(servers[i]->WaitForLine("room directory at", 5000)) << servers[i]->output();
        }
    }

    std::unique_ptr<ChildProcess> Probe(int server, const std::string& nick, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{NET_PROBE, "--server", address[server], "--nick", nick, "--max-seconds", "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(argv);
    }

    // "joined room-1 as actor 1 on 127.0.0.1:PORT" -> {"room-1", "127.0.0.1:PORT"}
    static std::optional<std::pair<std::string, std::string>> Joined(ChildProcess& probe) {
        auto line = probe.WaitForLine("joined ", 8000);
        if (!line) return std::nullopt;
        size_t room = line->find("joined ") + 7;
        return std::pair{line->substr(room, line->find(' ', room) - room), line->substr(line->rfind(' ') + 1)};
    }

    std::string address[2];
    std::unique_ptr<ChildProcess> servers[2];
};

TEST_F(RoomDirectoryEndToEnd, ClientsOfDifferentServersMeetInOneRoom) {
    auto ann = Probe(0, "Ann", {"--people", "3"});
    auto annRoom = Joined(*ann);
    ASSERT_TRUE(annRoom) << ann->output();
    auto bob = Probe(1, "Bob", {"--people", "3"});
    auto cal = Probe(0, "Cal", {"--people", "3"});
    EXPECT_EQ(Joined(*bob), annRoom) << bob->output();
    EXPECT_EQ(Joined(*cal), annRoom) << cal->output();
    // Greetings arrive in the order the others joined, which is theirs to race for.
    EXPECT_TRUE(ann->WaitForLine("hello from", 5000)) << ann->output();
    EXPECT_TRUE(ann->WaitForLine("hello from", 5000)) << ann->output();
    EXPECT_NE(ann->output().find("hello from Bob"), std::string::npos) << ann->output();
    EXPECT_NE(ann->output().find("hello from Cal"), std::string::npos) << ann->output();
    EXPECT_TRUE(bob->WaitForLine("hello from Cal", 5000)) << bob->output();
}

// Game clients in this process, each on the server given, stepped by the test.
class RoomDirectoryClients : public RoomDirectoryEndToEnd {
protected:
    NetworkClient& Client(size_t i) { return hosts[i]->System<NetworkClient>(); }

    void Connect(const std::vector<int>& serverOf) {
        for (size_t i = 0; i < serverOf.size(); ++i) {
            hosts.push_back(std::make_unique<Host>());
            NetworkClient& client = Client(i);
            ASSERT_TRUE(client.settings.SetServer(address[serverOf[i]]));
            client.nickName = "Player" + std::to_string(i);
            client.SetTransportFactory(
                [](const NetworkSettings& s) { return std::make_unique<EnetClientTransport>(s); });
            Host::Scope scope(*hosts.back());
            ASSERT_TRUE(client.ConnectUsingSettings());
        }
        ASSERT_TRUE(Frames(5000, [&] {
            for (size_t i = 0; i < hosts.size(); ++i)
                if (!Client(i).IsConnectedAndReady()) return false;
            return true;
        }));
    }

    // Steps the clients not in `frozen` until `done`, bounded in wall time.
    template <class Done>
    bool Frames(int milliseconds, Done done, std::vector<size_t> frozen = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            for (size_t i = 0; i < hosts.size(); ++i)
                if (std::find(frozen.begin(), frozen.end(), i) == frozen.end()) hosts[i]->Frame(0.005f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The loads the two servers last reported.
    bool LoadsAre(int first, int second) {
        return String("HGET tumblerun:server:" + address[0] + " load") == std::to_string(first) &&
               String("HGET tumblerun:server:" + address[1] + " load") == std::to_string(second);
    }

    void JoinOrCreate(size_t i) {
        Host::Scope scope(*hosts[i]);
        ASSERT_TRUE(Client(i).JoinOrCreateRoom(20));
    }

    bool InOneRoom(std::vector<size_t> clients) {
        return Frames(8000, [&] {
            for (size_t i : clients)
                if (!Client(i).InRoom() || Client(i).CurrentRoom()->PlayerCount() != static_cast<int>(clients.size()))
                    return false;
            return true;
        });
    }

    std::vector<std::unique_ptr<Host>> hosts;
};

// One client on each server, of equal load, asks to join or create at the same moment while no
// room exists anywhere: both creates go to one server, where the two meet.
TEST_F(RoomDirectoryClients, TwoWhoAskAtOnceOnDifferentServersMeetInOneRoom) {
    ASSERT_NO_FATAL_FAILURE(Connect({0, 1}));
    ASSERT_TRUE(Frames(5000, [&] { return LoadsAre(1, 1); }));
    for (size_t i = 0; i < 2; ++i) JoinOrCreate(i);
    ASSERT_TRUE(InOneRoom({0, 1})) << servers[0]->output() << servers[1]->output();
    EXPECT_EQ(Client(0).CurrentRoom()->name, Client(1).CurrentRoom()->name);
    EXPECT_EQ(Client(0).serverAddress(), Client(1).serverAddress());
}

// The loads change between two players' asking: the first is sent to the other server, and while
// it is on its way there (its old server's load dropping by one) the second asks there. Both are
// made to meet on the server chosen first.
TEST_F(RoomDirectoryClients, ASecondAskedWhileTheFirstIsOnItsWayToANewRoomMeetsItThere) {
    const int low = address[0] < address[1] ? 0 : 1, high = 1 - low;
    // The first player and an idle one on the lower address, the second on the other.
    ASSERT_NO_FATAL_FAILURE(Connect({low, low, high}));
    ASSERT_TRUE(Frames(5000, [&] { return low == 0 ? LoadsAre(2, 1) : LoadsAre(1, 2); }));
    JoinOrCreate(0);
    ASSERT_TRUE(Frames(5000, [&] { return Client(0).serverAddress() == address[high]; })) << servers[low]->output();
    // The first is held on its way; its old server reports it gone, so the loads tie.
    ASSERT_TRUE(Frames(5000, [&] { return LoadsAre(1, 1); }, {0}));
    JoinOrCreate(2);
    ASSERT_TRUE(Frames(5000, [&] { return Client(2).InRoom(); }, {0})) << servers[high]->output();
    ASSERT_TRUE(InOneRoom({0, 2})) << servers[0]->output() << servers[1]->output();
    EXPECT_EQ(Client(0).serverAddress(), address[high]);
    EXPECT_EQ(Client(2).serverAddress(), address[high]);
}

TEST_F(RoomDirectoryEndToEnd, AKilledServersRoomsLeaveWithinTheExpiryAndNewClientsGoToTheOther) {
    auto ann = Probe(0, "Ann");
    auto annRoom = Joined(*ann);
    ASSERT_TRUE(annRoom) << ann->output();
    const int holder = annRoom->second == address[0] ? 0 : 1;
    ASSERT_EQ(annRoom->second, address[holder]);
    // Listed from the server's directory thread, a moment after the join.
    const auto joined = std::chrono::steady_clock::now();
    while (Integer("HLEN tumblerun:rooms:" + address[holder]) != 1 &&
           std::chrono::steady_clock::now() - joined < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Integer("HLEN tumblerun:rooms:" + address[holder]), 1);

    const auto killed = std::chrono::steady_clock::now();
    servers[holder]->Signal(SIGKILL);
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() - killed < std::chrono::duration<double>(kExpirySeconds + 0.5)) {
        gone = Integer("EXISTS tumblerun:rooms:" + address[holder]) == 0 &&
               Integer("EXISTS tumblerun:server:" + address[holder]) == 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the killed server's entry and rooms are still listed";

    const int other = 1 - holder;
    auto dan = Probe(other, "Dan");
    auto danRoom = Joined(*dan);
    ASSERT_TRUE(danRoom) << dan->output();
    EXPECT_EQ(danRoom->second, address[other]);
    auto eve = Probe(other, "Eve");
    EXPECT_EQ(Joined(*eve), danRoom) << eve->output();
}

TEST_F(RoomDirectoryEndToEnd, TwoClientsRacingForTheLastPlaceExactlyOneGetsIt) {
    auto ann = Probe(0, "Ann", {"--max-players", "2"});
    ASSERT_TRUE(Joined(*ann)) << ann->output();
    // One comes in through each server at once; the place is held in Redis for one of them.
    auto cal = Probe(0, "Cal", {"--no-create"});
    auto dan = Probe(1, "Dan", {"--no-create"});
    auto calSaid = cal->WaitForLine("join", 8000);
    auto danSaid = dan->WaitForLine("join", 8000);
    ASSERT_TRUE(calSaid) << cal->output();
    ASSERT_TRUE(danSaid) << dan->output();
    const bool calIn = calSaid->find("joined") != std::string::npos;
    const bool danIn = danSaid->find("joined") != std::string::npos;
    EXPECT_NE(calIn, danIn) << cal->output() << dan->output();
    EXPECT_NE((calIn ? danSaid : calSaid)->find("join failed"), std::string::npos);
}

TEST_F(RoomDirectoryEndToEnd, RelayingGoesOnWhileRedisDoesNotAnswer) {
    auto ann = Probe(0, "Ann", {"--people", "2", "--greetings", "20"});
    auto annRoom = Joined(*ann);
    ASSERT_TRUE(annRoom) << ann->output();
    const int holder = annRoom->second == address[0] ? 0 : 1;

    // Redis stops answering: Bob's join is matched on the server alone, and the two stream
    // twenty greetings each through it while Redis is stopped.
    redis->Signal(SIGSTOP);
    auto bob = Probe(holder, "Bob", {"--people", "2", "--greetings", "20"});
    EXPECT_EQ(Joined(*bob), annRoom) << bob->output();
    EXPECT_TRUE(ann->WaitForLine("hello from Bob #20", 8000)) << ann->output();
    EXPECT_TRUE(bob->WaitForLine("hello from Ann #20", 8000)) << bob->output();
    EXPECT_TRUE(servers[holder]->WaitForLine("room directory unreachable", 5000)) << servers[holder]->output();

    // Back: the room is listed again with both in it.
    redis->Signal(SIGCONT);
    EXPECT_TRUE(servers[holder]->WaitForLine("room directory reachable again", 5000)) << servers[holder]->output();
    std::string listed;
    const auto back = std::chrono::steady_clock::now();
    while (listed.rfind("2 ", 0) != 0 && std::chrono::steady_clock::now() - back < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listed = String("HGET tumblerun:rooms:" + address[holder] + " " + annRoom->first);
    }
    EXPECT_EQ(listed.substr(0, 2), "2 ") << listed;
}

// The directory's scripts against a real Redis, two servers' worth of rooms.
class RedisDirectoryScripts : public WithRedis {
protected:
    std::unique_ptr<RedisRoomDirectory> Open(const std::string& self, const std::string& webSocket = {}) {
        RedisRoomDirectory::Settings s;
        s.port = redisPort;
        s.self = self;
        s.webSocket = webSocket;
        s.protocol = 2;
        auto opened = RedisRoomDirectory::Open(s);
        EXPECT_TRUE(opened) << opened.ErrorMessage();
        return opened ? std::move(*opened) : nullptr;
    }

    // Waits for the answer to one question, bounded.
    static std::optional<RoomDirectory::Answer> AnswerTo(RoomDirectory& d, uint64_t question) {
        std::vector<RoomDirectory::Answer> answers;
        const auto asked = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - asked < std::chrono::seconds(5)) {
            d.TakeAnswers(answers);
            for (auto& a : answers)
                if (a.question == question) return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

    // "SERVER ROOM" of the room a join random is given, or "none".
    static std::string Reserve(RoomDirectory& d, const std::string& version = "1", bool webSocket = false) {
        auto a = AnswerTo(d, d.ReserveRandom(version, webSocket));
        if (!a || !a->reached) return "unreachable";
        return a->placement ? a->placement->server + " " + a->placement->room : "none";
    }

    static void List(RoomDirectory& d, std::vector<RoomDirectory::ListedRoom> rooms) {
        for (const auto& r : rooms) d.Publish(r);
        d.Flush();
        // The publications are done once a question asked after them is answered.
        ASSERT_TRUE(AnswerTo(d, d.LeastLoaded(true, false)));
    }
};

TEST_F(RedisDirectoryScripts, JoinRandomTakesTheFullestOpenVisibleRoomOfItsVersionOnALiveServer) {
    auto a = Open("10.0.0.1:5055");
    auto b = Open("10.0.0.2:5055");
    ASSERT_TRUE(a && b);
    List(*a, {{"room-1", "1", 5, 20, true, true},
              {"room-2", "1", 18, 20, true, true},
              {"room-3", "1", 19, 20, false, true},   // closed
              {"room-4", "1", 19, 20, true, false},   // hidden
              {"room-5", "2", 19, 20, true, true},    // another version
              {"room-6", "1", 20, 20, true, true}});  // full
    List(*b, {{"room-1", "1", 12, 20, true, true}});
    // Only the rooms a join random may take are in the version's index.
    EXPECT_EQ(Integer("ZCARD tumblerun:open:2:1"), 3);
    EXPECT_EQ(Integer("ZCARD tumblerun:open:2:2"), 1);

    // room-2's last two places are held one after the other, then the next fullest is elsewhere.
    EXPECT_EQ(Reserve(*b), "10.0.0.1:5055 room-2");
    EXPECT_EQ(Reserve(*a), "10.0.0.1:5055 room-2");
    EXPECT_EQ(Reserve(*a), "10.0.0.2:5055 room-1");
    EXPECT_EQ(Reserve(*a, "2"), "10.0.0.1:5055 room-5");
    EXPECT_EQ(Reserve(*a, "2"), "none");
    EXPECT_EQ(Reserve(*a, "3"), "none");

    // A room that closes leaves the index; one that opens comes back in.
    List(*b, {{"room-1", "1", 12, 20, false, true}});
    List(*a, {{"room-4", "1", 10, 20, true, true}});
    EXPECT_EQ(Reserve(*a), "10.0.0.1:5055 room-4");

    // A server that is gone: its rooms are not given out, and its index entries go when met.
    List(*b, {{"room-1", "1", 15, 20, true, true}});
    b.reset();
    EXPECT_EQ(Reserve(*a), "10.0.0.1:5055 room-4");
    a->Unpublish("room-4");
    a->Unpublish("room-1");
    List(*a, {});
    EXPECT_EQ(Reserve(*a), "none");
    EXPECT_EQ(Integer("ZCARD tumblerun:open:2:1"), 0);
}

// Servers of equal load: a plain create stays where it was asked, a join-first create on either
// goes to the same one, so that two asked at once on different servers meet there.
TEST_F(RedisDirectoryScripts, OnATieAJoinFirstCreateGoesToOneServerWhoeverAsks) {
    auto a = Open("10.0.0.1:5055");
    auto b = Open("10.0.0.2:5055");
    ASSERT_TRUE(a && b);
    auto leastLoaded = [&](RoomDirectory& d, bool preferSelf) {
        d.Flush();
        auto answer = AnswerTo(d, d.LeastLoaded(preferSelf, false));
        return answer && answer->placement ? answer->placement->server : "none";
    };
    a->ReportLoad(7);
    b->ReportLoad(7);
    List(*a, {});
    List(*b, {});
    EXPECT_EQ(leastLoaded(*a, true), "10.0.0.1:5055");
    EXPECT_EQ(leastLoaded(*b, true), "10.0.0.2:5055");
    EXPECT_EQ(leastLoaded(*a, false), "10.0.0.1:5055");
    EXPECT_EQ(leastLoaded(*b, false), "10.0.0.1:5055");
}

// A join-first create finds a place, or the server where a room is to be made, in one step: once
// one server is chosen, the others asked before its room is listed go there too, whatever the
// loads say by then.
TEST_F(RedisDirectoryScripts, JoinFirstCreatesAskedBeforeTheNewRoomIsListedAllGoToOneServer) {
    auto a = Open("10.0.0.1:5055");
    auto b = Open("10.0.0.2:5055");
    ASSERT_TRUE(a && b);
    auto ask = [&](RoomDirectory& d, const std::string& version = "1") -> std::string {
        d.Flush();
        auto answer = AnswerTo(d, d.ReserveOrPlace(version, false));
        if (!answer || !answer->reached) return "unreachable";
        if (!answer->placement) return "none";
        return answer->placement->room.empty() ? "create on " + answer->placement->server
                                               : answer->placement->server + " " + answer->placement->room;
    };
    a->ReportLoad(3);
    b->ReportLoad(5);
    List(*a, {});
    List(*b, {});
    EXPECT_EQ(ask(*b), "create on 10.0.0.1:5055");
    // The first one's way there changes the loads; the next asked on either server still meets it.
    a->ReportLoad(9);
    List(*a, {});
    EXPECT_EQ(ask(*b), "create on 10.0.0.1:5055");
    EXPECT_EQ(ask(*a), "create on 10.0.0.1:5055");
    EXPECT_EQ(ask(*a, "2"), "create on 10.0.0.2:5055") << "each version has its own";

    // Once the room is listed it is found, and the choice is forgotten.
    List(*a, {{"room-1", "1", 1, 20, true, true}});
    EXPECT_EQ(ask(*b), "10.0.0.1:5055 room-1");
    List(*a, {{"room-1", "1", 20, 20, true, true}});
    EXPECT_EQ(ask(*b), "create on 10.0.0.2:5055");

    // A chosen server that is gone is not waited for.
    b.reset();
    EXPECT_EQ(ask(*a), "create on 10.0.0.1:5055");
}

TEST_F(RedisDirectoryScripts, ANewRoomGoesToTheServerWhoseReportedLoadIsLeast) {
    auto a = Open("10.0.0.1:5055");
    auto b = Open("10.0.0.2:5055");
    ASSERT_TRUE(a && b);
    auto leastLoaded = [&](RoomDirectory& d) {
        d.Flush();
        auto answer = AnswerTo(d, d.LeastLoaded(true, false));
        return answer && answer->placement ? answer->placement->server : "none";
    };
    a->ReportLoad(40);
    b->ReportLoad(12);
    List(*b, {});
    EXPECT_EQ(leastLoaded(*a), "10.0.0.2:5055");
    b->ReportLoad(41);
    List(*b, {});
    EXPECT_EQ(leastLoaded(*a), "10.0.0.1:5055");
    EXPECT_EQ(String("HGET tumblerun:server:10.0.0.2:5055 load"), "41");

    // A load reported once the entry has expired does not make it again without its expiry.
    EXPECT_EQ(Integer("DEL tumblerun:server:10.0.0.2:5055"), 1);
    b->ReportLoad(5);
    EXPECT_EQ(leastLoaded(*b), "10.0.0.1:5055");
    EXPECT_EQ(Integer("EXISTS tumblerun:server:10.0.0.2:5055"), 0);
}

TEST_F(RedisDirectoryScripts, AClaimedTicketIsThePlaceAndAStrangerGetsOnlyAFreeOne) {
    auto a = Open("10.0.0.1:5055");
    ASSERT_TRUE(a);
    List(*a, {{"room-1", "1", 1, 3, true, true}});
    auto first = AnswerTo(*a, a->ReserveRandom("1", false));
    auto second = AnswerTo(*a, a->ReserveRandom("1", false));
    ASSERT_TRUE(first && first->placement && second && second->placement);
    EXPECT_EQ(Reserve(*a), "none") << "both free places are held";
    // A client without a live ticket finds no free place; the first ticket's holder does.
    EXPECT_FALSE(AnswerTo(*a, a->Claim({"room-1", "1", 2, 3, true, true}, 0))->claimed);
    EXPECT_TRUE(AnswerTo(*a, a->Claim({"room-1", "1", 2, 3, true, true}, first->placement->ticket))->claimed);
    EXPECT_EQ(String("HGET tumblerun:rooms:10.0.0.1:5055 room-1").substr(0, 4), "2 3 ");
    EXPECT_EQ(Reserve(*a), "none");
}

// A WebSocket client is placed only on servers with a WebSocket listener, the others as before:
// a join random passes over the fuller room of a server without one (and leaves it for the
// others), a new room goes to the least loaded server that has one, and a join-first create finds
// the server chosen for the others unable to take it and chooses one that can, for all after it.
TEST_F(RedisDirectoryScripts, AWebSocketClientGoesOnlyToServersWithAWebSocketListener) {
    auto udpOnly = Open("10.0.0.1:5055");
    auto both = Open("10.0.0.2:5055", "ws://10.0.0.2:5056");
    ASSERT_TRUE(udpOnly && both);
    udpOnly->ReportLoad(1);
    both->ReportLoad(9);
    List(*udpOnly, {{"room-1", "1", 18, 20, true, true}});
    List(*both, {{"room-1", "1", 5, 20, true, true}});
    EXPECT_EQ(Reserve(*udpOnly, "1", true), "10.0.0.2:5055 room-1");
    EXPECT_EQ(Reserve(*both, "1", true), "10.0.0.2:5055 room-1");
    EXPECT_EQ(Reserve(*both, "1", false), "10.0.0.1:5055 room-1") << "passed over, not dropped";
    EXPECT_EQ(Reserve(*udpOnly, "3", true), "none");

    auto placed = [&](RoomDirectory& d, uint64_t question) {
        auto answer = AnswerTo(d, question);
        if (!answer || !answer->reached || !answer->placement) return std::string("none");
        return answer->placement->server + " " + answer->placement->room + "|" + answer->webSocket;
    };
    EXPECT_EQ(placed(*udpOnly, udpOnly->LeastLoaded(true, false)), "10.0.0.1:5055 |");
    EXPECT_EQ(placed(*udpOnly, udpOnly->LeastLoaded(true, true)), "10.0.0.2:5055 |ws://10.0.0.2:5056");
    EXPECT_EQ(placed(*udpOnly, udpOnly->ReserveOrPlace("2", false)), "10.0.0.1:5055 |");
    EXPECT_EQ(placed(*udpOnly, udpOnly->ReserveOrPlace("2", true)), "10.0.0.2:5055 |ws://10.0.0.2:5056");
    EXPECT_EQ(placed(*udpOnly, udpOnly->ReserveOrPlace("2", false)), "10.0.0.2:5055 |ws://10.0.0.2:5056")
        << "they meet there";

    // Without a server that takes WebSocket clients there is nowhere to send one.
    both.reset();
    EXPECT_EQ(placed(*udpOnly, udpOnly->LeastLoaded(true, true)), "none");
    EXPECT_EQ(placed(*udpOnly, udpOnly->ReserveOrPlace("4", true)), "none");
}

}  // namespace
