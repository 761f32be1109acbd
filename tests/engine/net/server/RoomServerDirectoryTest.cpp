#include <algorithm>

#include "engine/net/server/RoomDirectory.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

// A directory that answers only when the test says so, as a slow or stopped Redis does: every
// question waits until the test answers it.
struct HeldDirectory : RoomDirectory {
    struct Question {
        uint64_t number = 0;
        std::string kind;
        ListedRoom room;
        uint32_t ticket = 0;
        bool answered = false;
    };
    std::string address = "server:5055";
    std::vector<Question> questions;
    std::vector<ListedRoom> published;
    std::vector<int> loads;
    std::vector<Answer> ready;

    const std::string& self() const override { return address; }
    uint64_t Heartbeat(int) override { return Ask("heartbeat"); }
    void Publish(const ListedRoom& room) override { published.push_back(room); }
    void Unpublish(std::string_view) override {}
    void ReportLoad(int load) override { loads.push_back(load); }
    void Flush() override {}
    uint64_t ReserveRandom(std::string_view, bool) override { return Ask("reserve"); }
    uint64_t LeastLoaded(bool, bool) override { return Ask("least-loaded"); }
    uint64_t Claim(const ListedRoom& room, uint32_t ticket) override { return Ask("claim", room, ticket); }
    void TakeAnswers(std::vector<Answer>& out) override {
        out.insert(out.end(), ready.begin(), ready.end());
        ready.clear();
    }

    uint64_t Ask(std::string kind, ListedRoom room = {}, uint32_t ticket = 0) {
        questions.push_back({questions.size() + 1, std::move(kind), std::move(room), ticket});
        return questions.back().number;
    }
    // The oldest question of the kind not answered yet.
    Question* Waiting(const std::string& kind) {
        for (Question& q : questions)
            if (q.kind == kind && !q.answered) return &q;
        return nullptr;
    }
    // Answers the oldest question of the kind; false when there is none.
    bool Say(const std::string& kind, Answer answer) {
        Question* q = Waiting(kind);
        if (!q) return false;
        q->answered = true;
        answer.question = q->number;
        ready.push_back(std::move(answer));
        return true;
    }
    static Answer Reached(std::optional<Placement> placement = std::nullopt, bool claimed = false) {
        return {0, true, std::move(placement), claimed, {}};
    }
};

class DirectoryAnswers : public RoomFixture {
protected:
    HeldDirectory directory;

    void SetUp() override {
        serverLog.SetCapture(true);
        server.SetDirectory(&directory);
        for (const char* nick : {"Ann", "Bob", "Cy"}) AddHost(nick);
        for (size_t i = 0; i < 3; ++i) Connect(i);
    }

    bool Asked(const std::string& kind) {
        return RunUntil([&] { return directory.Waiting(kind) != nullptr; }, 1);
    }

    // Ann creates room-1 of `maxPlayers` through the directory: no room anywhere, and this
    // server is the least loaded.
    void AnnCreates(int maxPlayers) {
        NetworkClient& ann = Client(0);
        ann.joinRandomFailed.Add([&ann, maxPlayers](const std::string&) { ann.CreateRoom(maxPlayers); });
        ASSERT_TRUE(ann.JoinRandomRoom());
        ASSERT_TRUE(Asked("reserve"));
        directory.Say("reserve", HeldDirectory::Reached());
        ASSERT_TRUE(Asked("least-loaded"));
        directory.Say("least-loaded", HeldDirectory::Reached(RoomDirectory::Placement{directory.address, {}, 0}));
        ASSERT_TRUE(RunUntil([&] { return ann.InRoom(); }));
    }

    // The client asks to join at random; the directory finds room-1 here and holds ticket 7.
    void JoinsRoomOneByTicket(size_t i) {
        ASSERT_TRUE(Client(i).JoinRandomRoom());
        ASSERT_TRUE(Asked("reserve"));
        directory.Say("reserve", HeldDirectory::Reached(RoomDirectory::Placement{directory.address, "room-1", 7}));
        ASSERT_TRUE(Asked("claim"));
    }
};

TEST_F(DirectoryAnswers, RelayingGoesOnWhileAJoinWaitsForTheDirectory) {
    AnnCreates(20);
    JoinsRoomOneByTicket(1);
    EXPECT_EQ(directory.Waiting("claim")->ticket, 7u);
    EXPECT_EQ(directory.Waiting("claim")->room.people, 2) << "the claim lists the room with the newcomer";
    directory.Say("claim", HeldDirectory::Reached(std::nullopt, true));
    ASSERT_TRUE(RunUntil([&] { return Client(1).InRoom() && Client(0).CurrentRoom()->PlayerCount() == 2; }));

    // Cy's join waits on a directory that does not answer; Ann and Bob go on talking meanwhile.
    ASSERT_TRUE(Client(2).JoinRandomRoom());
    ASSERT_TRUE(Asked("reserve"));
    for (int i = 0; i < 3; ++i) {
        HubOf(0).GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, std::string("lap"));
        Step(5);
    }
    EXPECT_TRUE(RunUntil([&] { return HubOf(1).calls.size() == 3; })) << HubOf(1).calls.size();
    EXPECT_FALSE(Client(2).InRoom());

    directory.Say("reserve", HeldDirectory::Reached(RoomDirectory::Placement{directory.address, "room-1", 8}));
    ASSERT_TRUE(Asked("claim"));
    directory.Say("claim", HeldDirectory::Reached(std::nullopt, true));
    ASSERT_TRUE(RunUntil([&] { return Client(2).InRoom(); }));
    EXPECT_EQ(Client(2).CurrentRoom()->name, "room-1");
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 3);
}

// Three who ask in the same tick while no room exists: the directory finds none for each and
// sends each to create here, yet they meet in one room, the later two claiming places in it.
TEST_F(DirectoryAnswers, JoinFirstCreatesAskedAtOnceMeetInOneRoom) {
    const RoomDirectory::Placement createHere{directory.address, {}, 0};
    // A directory that answers in two steps (no room, then the least loaded server), or in one.
    for (bool oneStep : {false, true}) {
        SCOPED_TRACE(oneStep ? "one step" : "two steps");
        for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(Client(i).JoinOrCreateRoom(20));
        ASSERT_TRUE(RunUntil(
            [&] {
                return std::count_if(directory.questions.begin(), directory.questions.end(),
                                     [](const auto& q) { return q.kind == "reserve" && !q.answered; }) == 3;
            },
            1));
        for (int i = 0; i < 3; ++i)
            directory.Say("reserve", oneStep ? HeldDirectory::Reached(createHere) : HeldDirectory::Reached());
        Step(2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(directory.Say("least-loaded", HeldDirectory::Reached(createHere)), !oneStep);
        Step(2);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(directory.Say("claim", HeldDirectory::Reached(std::nullopt, true)));
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < 3; ++i)
                if (!Client(i).InRoom()) return false;
            return true;
        }));
        EXPECT_EQ(server.roomCount(), 1u);
        EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 3);
        for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(Client(i).LeaveRoom());
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < 3; ++i)
                if (Client(i).state() != NetworkClient::State::ConnectedToMaster) return false;
            return server.roomCount() == 0;
        }));
    }
}

TEST_F(DirectoryAnswers, TheLoadIsReportedInTheTickItChangesNotAtTheNextHeartbeat) {
    // New rooms go to the least-loaded server; with only heartbeats to go by, every creation
    // of a busy second would go to the one that was least loaded when they were last sent.
    auto heartbeats = [&] {
        return std::count_if(directory.questions.begin(), directory.questions.end(),
                             [](const auto& q) { return q.kind == "heartbeat"; });
    };
    ASSERT_TRUE(RunUntil([&] { return !directory.loads.empty() && directory.loads.back() == 3; }));
    const auto before = heartbeats();
    AddHost("Dee");
    Connect(3);
    ASSERT_TRUE(RunUntil([&] { return directory.loads.back() == 4; }));
    Client(3).Disconnect();
    ASSERT_TRUE(RunUntil([&] { return directory.loads.back() == 3; }));
    EXPECT_EQ(heartbeats(), before) << "the heartbeat in flight is not answered: these came without one";
    EXPECT_EQ(std::adjacent_find(directory.loads.begin(), directory.loads.end()), directory.loads.end())
        << "a load is sent only when it changed";
}

TEST_F(DirectoryAnswers, AClaimTheDirectoryRefusesIsAFailedJoinAndTheRoomIsListedAsItIs) {
    AnnCreates(20);
    JoinsRoomOneByTicket(1);
    std::string why;
    Client(1).joinRandomFailed.Add([&](const std::string& w) { why = w; });
    directory.published.clear();
    directory.Say("claim", HeldDirectory::Reached(std::nullopt, false));
    ASSERT_TRUE(RunUntil([&] { return !why.empty(); }));
    EXPECT_FALSE(Client(1).InRoom());
    ASSERT_FALSE(directory.published.empty());
    EXPECT_EQ(directory.published.back().people, 1) << "the place held for the claim is given back";
}

TEST_F(DirectoryAnswers, AnUnansweredDirectoryIsLeftForLocalMatchingAndRelistedWhenItIsBack) {
    AnnCreates(20);
    // The directory's answer to Bob is that it could not be reached: Bob is matched here.
    ASSERT_TRUE(Client(1).JoinRandomRoom());
    ASSERT_TRUE(Asked("reserve"));
    directory.Say("reserve", RoomDirectory::Answer{});
    ASSERT_TRUE(RunUntil([&] { return Client(1).InRoom(); }));
    EXPECT_EQ(Client(1).CurrentRoom()->name, "room-1");
    EXPECT_TRUE(serverLog.Contains("room directory unreachable"));
    EXPECT_FALSE(server.directoryUp());

    // Meanwhile joins are not sent to it; only heartbeats are.
    ASSERT_TRUE(Client(2).JoinRandomRoom());
    ASSERT_TRUE(RunUntil([&] { return Client(2).InRoom(); }));
    EXPECT_EQ(directory.Waiting("reserve"), nullptr);

    // A heartbeat gets through: the rooms are listed again as they are now.
    directory.published.clear();
    ASSERT_TRUE(Asked("heartbeat"));
    while (directory.Say("heartbeat", RoomDirectory::Answer{})) {
    }
    ASSERT_TRUE(RunUntil([&] { return directory.Waiting("heartbeat") != nullptr; }, 2));
    directory.Say("heartbeat", HeldDirectory::Reached());
    ASSERT_TRUE(RunUntil([&] { return !directory.published.empty(); }));
    EXPECT_TRUE(server.directoryUp());
    EXPECT_TRUE(serverLog.Contains("room directory reachable again"));
    EXPECT_EQ(directory.published.back().name, "room-1");
    EXPECT_EQ(directory.published.back().people, 3);
}

TEST_F(DirectoryAnswers, APlaceWhoseClaimIsInFlightIsNotGivenToAnotherMeanwhile) {
    AnnCreates(2);
    JoinsRoomOneByTicket(1);
    // The directory is lost with Bob's claim in flight; Cy is matched here and room-1's
    // last place is Bob's, so Cy makes a room of its own.
    ASSERT_TRUE(Asked("heartbeat"));
    directory.Say("heartbeat", RoomDirectory::Answer{});
    ASSERT_TRUE(RunUntil([&] { return !server.directoryUp(); }));
    NetworkClient& cy = Client(2);
    cy.joinRandomFailed.Add([&cy](const std::string&) { cy.CreateRoom(2); });
    ASSERT_TRUE(cy.JoinRandomRoom());
    ASSERT_TRUE(RunUntil([&] { return cy.InRoom(); }));
    EXPECT_EQ(cy.CurrentRoom()->name, "room-2");

    directory.Say("claim", RoomDirectory::Answer{});
    ASSERT_TRUE(RunUntil([&] { return Client(1).InRoom(); }));
    EXPECT_EQ(Client(1).CurrentRoom()->name, "room-1");
    EXPECT_EQ(server.roomCount(), 2u);
}

}  // namespace
