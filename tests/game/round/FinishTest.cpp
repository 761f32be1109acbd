#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/round/RoundFixture.h"

using namespace round_test;

namespace {

class FinishTest : public RoundFixture {};

TEST_F(FinishTest, ReportsOnlyTaggedCharactersWithAController) {
    Begin({});
    ASSERT_TRUE(RaceStarted());
    ASSERT_TRUE(host->FindObjectOfType<Finish>()->race);

    // Tagged like a character, but with no controller: it passes through.
    GameObject& crate = host->CreateGameObject("Crate");
    crate.tag = "Player";
    crate.SetLayer(10);
    crate.transform().SetPosition({5, 0.5f, kFinishZ});
    crate.AddComponent<Rigidbody>();
    crate.AddComponent<CapsuleCollider>();
    host->Frames(3, kFrame);
    EXPECT_TRUE(crate.activeSelf());
    EXPECT_EQ(round->qualified, 0);

    // A bot without the tag is not a racer to the finish.
    std::vector<BotMovement*> bots = Bots();
    bots[0]->gameObject().tag = "Untagged";
    Touch(*bots[0], -5);
    EXPECT_EQ(round->qualified, 0);
    EXPECT_TRUE(round->botsQualified.empty());

    // The same kind of entry from a tagged bot counts.
    Touch(*bots[1], -3);
    EXPECT_EQ(round->qualified, 1);
    ASSERT_EQ(round->botsQualified.size(), 1u);
    EXPECT_EQ(round->botsQualified[0].Get(), bots[1]);
    EXPECT_EQ(TextOf(round->qualifiedText), "1/15");
    EXPECT_EQ(host->log().Count("Finish:"), 0);
}

}  // namespace
