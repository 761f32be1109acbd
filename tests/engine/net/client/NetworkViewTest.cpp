/*
 * Checks a NetworkView's state stream without a network: Write lets the observed component put its
 * values in, and Read hands the same values to a component on another object. The values carry no
 * names, so writing and reading must go in the same order, and Read returns false when their count
 * or kinds differ.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/client/StreamObserver.h"

namespace {

struct Flags : Component, StreamObserver {
    bool a = false, b = false, c = false;
    void OnSerializeView(StateStream& stream) override {
        if (stream.IsWriting()) {
            stream.SendNext(a);
            stream.SendNext(b);
            stream.SendNext(c);
        } else {
            a = stream.ReceiveNext<bool>();
            b = stream.ReceiveNext<bool>();
            c = stream.ReceiveNext<bool>();
        }
    }
};

TEST(NetworkViews, StateStreamIsWrittenAndReadBackInOrder) {
    Host host;
    Host::Scope scope(host);
    GameObject& owner = host.CreateGameObject();
    auto& sent = owner.AddComponent<Flags>();
    auto& view = owner.AddComponent<NetworkView>();
    view.observedComponents = {Ref<Component>(&sent)};
    EXPECT_TRUE(view.IsMine());  // no connection: every view is local

    // Leaving b false between two true values makes a stream shifted by one place show up.
    sent.a = true;
    sent.c = true;
    StateStream stream = view.Write();
    ASSERT_EQ(stream.Count(), 3u);

    GameObject& copy = host.CreateGameObject();
    auto& received = copy.AddComponent<Flags>();
    auto& copyView = copy.AddComponent<NetworkView>();
    copyView.observedComponents = {Ref<Component>(&received)};
    EXPECT_TRUE(copyView.Read(stream.values()));
    EXPECT_TRUE(received.a);
    EXPECT_FALSE(received.b);
    EXPECT_TRUE(received.c);

    // A peer that sends too little, or other kinds, is caught rather than read as garbage.
    EXPECT_FALSE(copyView.Read({true, false}));
    EXPECT_FALSE(copyView.Read({true, 3, false}));
    // One value more than Flags reads is refused as well.
    EXPECT_FALSE(copyView.Read({true, false, true, true}));
}

}  // namespace
