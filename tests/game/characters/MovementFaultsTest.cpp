#include <gtest/gtest.h>

#include <algorithm>

#include "game/flow/GameValuesManager.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

class MovementFaultsTest : public CharacterWorld {
protected:
    BotMovement& SpawnBot(Vec3 position) {
        GameObject* made = host.Instantiate(Template{"BotCharacter"}, position, Quaternion::Euler(0, 180, 0));
        EXPECT_TRUE(made);
        host.Frame(kStep);
        return *made->GetComponent<BotMovement>();
    }
};

TEST_F(MovementFaultsTest, ABoostRidesOnTheGroundAtBoostSpeed) {
    GameValuesManager& values = host.CreateGameObject("Values").AddComponent<GameValuesManager>();
    for (int vehicle = 0; vehicle < 4; ++vehicle) {
        SCOPED_TRACE(vehicle);
        values.transportIndex = vehicle;
        Player& player = Spawn({vehicle * 20.0f - 30, 0, 0});
        player.AddBoosterPoints(1);
        host.Run(1.0f, kStep);
        input->HoldJoystick({0, 1});
        player.TryApplyBoost();
        ASSERT_TRUE(player.IsBoostActive);
        int airborne = 0;
        float fastest = 0;
        for (int i = 0; i < 150; ++i) {
            host.Frame(kStep);
            if (i > 10 && !player.grounded()) ++airborne;
            fastest = std::max(fastest, Flat(player.body()->velocity()).Magnitude());
        }
        input->ReleaseJoystick();
        EXPECT_EQ(airborne, 0) << "the rider hovered";
        EXPECT_GE(fastest, 11.0f);
        Component::Destroy(player.gameObject());
        host.Frame(kStep);
    }
}

TEST_F(MovementFaultsTest, AKnockedDownCharacterStopsWithinAFewMetres) {
    Player& player = Spawn({-10, 0, 0});
    BotMovement& bot = SpawnBot({10, 0, 0});
    input->HoldJoystick({0, 1});
    host.Run(1.5f, kStep);
    const Vec3 playerDown = player.transform().position(), botDown = bot.transform().position();
    player.Stumble();
    bot.Stumble();
    input->ReleaseJoystick();
    ASSERT_TRUE(player.isStumbling());
    ASSERT_TRUE(bot.isStumbling());
    ASSERT_TRUE(StepUntil([&] { return !player.isStumbling() && !bot.isStumbling(); }, 400));
    EXPECT_LT(Vec3::Distance(Flat(playerDown), Flat(player.transform().position())), 5.0f);
    EXPECT_LT(Vec3::Distance(Flat(botDown), Flat(bot.transform().position())), 5.0f);
}

TEST_F(MovementFaultsTest, BotsAndThePlayerRunAtTheSameGroundSpeed) {
    Player& player = Spawn({-10, 0, 0});
    BotMovement& bot = SpawnBot({10, 0, 0});
    input->HoldJoystick({0, 1});
    host.Run(2.0f, kStep);
    const float playerSpeed = Flat(player.body()->velocity()).Magnitude();
    const float botSpeed = Flat(bot.body()->velocity()).Magnitude();
    input->ReleaseJoystick();
    EXPECT_NEAR(playerSpeed, player.SpeedOnGround, 0.05f);
    // Each at its own drive was not enough: the bots' template drove them at 5.5.
    EXPECT_NEAR(botSpeed, playerSpeed, 0.05f);
}

// Obstacles push in every step their contact lasts: a rider crossing a shoving floor went sideways
// at 30 units/s, a knocked-down runner beside a sweeping arm faster still. Only a pad or a fan
// throws anyone faster than the top shove speed.
TEST_F(MovementFaultsTest, NothingButAPadOrAFanThrowsAnyoneFasterThanTheTopShoveSpeed) {
    GameValuesManager& values = host.CreateGameObject("Values").AddComponent<GameValuesManager>();
    values.transportIndex = 0;
    enum class How { RidesOverAShovingFloor, PushedWhileDown, BlownByAFan };
    for (How how : {How::RidesOverAShovingFloor, How::PushedWhileDown, How::BlownByAFan}) {
        SCOPED_TRACE(static_cast<int>(how));
        Player& player = Spawn({0, 0, 0});
        GameObject* floor = nullptr;
        if (how == How::RidesOverAShovingFloor) {
            // The course's own shoving floor, its top just above the ground, all the way down the lane.
            floor = host.Instantiate(Template{"CourseShoveFloor"}, {0, -0.2f, -40}, Quaternion::Identity());
            ASSERT_TRUE(floor);
            floor->transform().SetLocalScale({12, 0.5f, 80});
            player.AddBoosterPoints(1);
            host.Run(1.0f, kStep);
            input->HoldJoystick({0, 1});
            player.TryApplyBoost();
            ASSERT_TRUE(player.IsBoostActive);
        } else if (how == How::PushedWhileDown) {
            player.Stumble();
        } else {
            player.Fly(600, {1, 0.2f, 0});
        }
        float fastest = 0;
        for (int i = 0; i < 100; ++i) {
            if (how == How::PushedWhileDown) player.body()->AddForce({12, 0, 0}, ForceMode::Impulse);
            host.Frame(kStep);
            fastest = std::max(fastest, Flat(player.body()->velocity()).Magnitude());
        }
        input->ReleaseJoystick();
        if (how == How::BlownByAFan) {
            EXPECT_GT(fastest, CharacterMovement::kTopShoveSpeed) << "a fan's throw is its own";
        } else {
            // The last step's own push comes on top, never more.
            EXPECT_LE(fastest, CharacterMovement::kTopShoveSpeed + 12 / player.body()->mass + 0.01f);
        }
        Component::Destroy(player.gameObject());
        if (floor) Component::Destroy(*floor);
        host.Frame(kStep);
    }
}

// The push between characters grows with how far apart they are, and a contact's end pushes too:
// a bot put on the finish from beside another was shoved by that one from 70 m away, at 29 units/s.
TEST_F(MovementFaultsTest, ACharacterPutElsewhereIsNotPushedByTheOneItWasTouching) {
    round->gameState = round->GameEnd;  // nobody drives
    BotMovement& stays = SpawnBot({0, 0, -20});
    BotMovement& goes = SpawnBot({1.0f, 0, -20});
    Steps(5);
    goes.transform().SetPosition({0, 0, -90});
    float fastest = 0;
    for (int i = 0; i < 10; ++i) {
        Steps(1);
        fastest = std::max(fastest, Flat(goes.body()->velocity()).Magnitude());
    }
    EXPECT_LT(fastest, 2.0f);
    EXPECT_LT(Flat(stays.body()->velocity()).Magnitude(), 2.0f);
}

}  // namespace
