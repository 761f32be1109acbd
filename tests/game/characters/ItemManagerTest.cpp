/*
 * Loads the lobby and browses its character display through the real buttons. The display keeps
 * two lists, figures and vehicles, and shows at most one of each. Browsing writes the choice into
 * the shared game values, but a locked skin is only looked at and never becomes the selection. The
 * tests set those values before entering the lobby, because the display takes its starting
 * selection from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/game/characters/ModelTestRig.h"

using namespace model_test;

namespace {

// The lobby as the game ships it, with the character display and its buttons.
class ItemManagerTest : public ModelWorld {
protected:
    ItemManager& EnterLobby() {
        auto loaded = host.LoadSceneNow("Lobby");
        EXPECT_TRUE(loaded.Ok()) << (loaded.Ok() ? "" : loaded.ErrorMessage());
        // One frame lets the display set itself up before a test looks at it.
        host.Frame(1.0f / 60);
        auto* display = host.FindObjectOfType<ItemManager>();
        EXPECT_TRUE(display);
        return *display;
    }
    // The index of the one figure shown, -1 for none, -2 for several.
    static int ShownFigure(const ItemManager& display) { return Shown(display.skins); }
    static int ShownVehicle(const ItemManager& display) { return Shown(display.transport); }
    // Only the first active entry can store its index. With entries 0 and 2 active the result goes
    // from -1 to 0 and then to -2, where it stays.
    static int Shown(const std::vector<Ref<GameObject>>& list) {
        int shown = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
    // The index must be inside the list, and the figure need not be the one shown.
    static Animator& FigureAnimator(const ItemManager& display, int index) {
        return *display.skins[static_cast<size_t>(index)]->GetComponent<CharacterModel>()->CharacterAnimator();
    }
    // The button is looked up anew on each press and clicked through its own component, so the
    // wiring in the scene is tested as well.
    void Press(const char* button) {
        GameObject* controls = host.FindByName("CharacterDisplayControls");
        ASSERT_TRUE(controls);
        Transform* found = controls->transform().Find(button);
        ASSERT_TRUE(found) << button;
        found->GetComponent<Button>()->Click();
    }
};

TEST_F(ItemManagerTest, SetUpShowsEveryFigureAndVehicleInFolderOrderAndTheSelection) {
    // Unlocked as well as chosen, since a locked skin would not be shown as a figure.
    values->UnlockSkin(3);
    values->skinIndex = 3;
    values->transportIndex = 2;
    ItemManager& display = EnterLobby();

    ASSERT_EQ(display.skins.size(), SkinNames().size());
    for (size_t i = 0; i < display.skins.size(); ++i) {
        GameObject& figure = *display.skins[i];
        EXPECT_EQ(figure.transform().parent(), &display.transform());
        EXPECT_EQ(figure.transform().position(), display.transform().position());
        ASSERT_TRUE(figure.GetComponent<CharacterModel>()->skin);
        EXPECT_EQ(figure.GetComponent<CharacterModel>()->skin->name, SkinNames()[i]) << "figure i wears skin i";
    }
    // The position in this list is the vehicle's index, so a transport index of 2 means the
    // scooter.
    const std::vector<std::string> vehicles = {"VehicleOneWheelBike", "VehicleRollers", "VehicleScooter",
                                               "VehicleSkateboard"};
    ASSERT_EQ(display.transport.size(), vehicles.size());
    for (size_t i = 0; i < vehicles.size(); ++i) EXPECT_EQ(display.transport[i]->name, vehicles[i]);

    // Coming back to the lobby keeps the player's skin and vehicle.
    EXPECT_TRUE(display.transportIsHidden);
    EXPECT_EQ(ShownVehicle(display), -1);
    EXPECT_EQ(ShownFigure(display), 3);
    EXPECT_EQ(display.currentSkinIndex, 3);
    EXPECT_EQ(display.lastUnlockedSelectedSkinIndex, 3);
    EXPECT_EQ(display.currentTransportIndex, 2);
    EXPECT_EQ(values->skinIndex, 3);
}

TEST_F(ItemManagerTest, BrowsingSkinsSelectsOnlyUnlockedOnesAndWraps) {
    values->UnlockSkin(2);
    ItemManager& display = EnterLobby();
    ASSERT_EQ(ShownFigure(display), 0);

    struct Step {
        const char* button;
        int current;
        int shown;     // -1: locked, the lock panel instead of a figure
        int selected;  // the game values' skin
    };
    // Skins 0 and 2 are unlocked. Passing a locked one leaves the selection where it was: from 2
    // back to 1 the game values still say 2, and only reaching 0 changes them. Going back from 0
    // leads to 5, and on from 5 to 0.
    const Step steps[] = {
        {"NextButton", 1, -1, 0},     {"NextButton", 2, 2, 2},      {"PreviousButton", 1, -1, 2},
        {"PreviousButton", 0, 0, 0},  {"PreviousButton", 5, -1, 0}, {"NextButton", 0, 0, 0},
        {"PreviousButton", 5, -1, 0},
    };
    for (const Step& step : steps) {
        Press(step.button);
        SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.current));
        EXPECT_EQ(display.currentSkinIndex, step.current);
        EXPECT_EQ(ShownFigure(display), step.shown);
        EXPECT_EQ(display.lastUnlockedSelectedSkinIndex, step.selected);
        EXPECT_EQ(values->skinIndex, step.selected);
        // The lock panel covers exactly the locked skins, with the browsed skin's picture.
        ASSERT_TRUE(display.lockedUI);
        Image& panel = *display.lockedUI->lockedImage;
        EXPECT_EQ(panel.gameObject().activeSelf(), step.shown == -1);
        if (step.shown == -1) {
            // The first four characters of the skin's name are dropped and the rest is put after
            // the prefix.
            EXPECT_EQ(panel.sprite.name, "LockedSkin" + SkinNames()[static_cast<size_t>(step.current)].substr(4));
        }
    }

    // The shop unlocks the skin on display: it is shown and selected.
    values->UnlockSkin(5);
    display.UnlockedSkin(5);
    EXPECT_EQ(ShownFigure(display), 5);
    EXPECT_EQ(values->skinIndex, 5);
    EXPECT_EQ(display.lastUnlockedSelectedSkinIndex, 5);
}

TEST_F(ItemManagerTest, VehicleModeRidesTheSelectedSkinAndSelectsEachVehicleBrowsed) {
    values->UnlockSkin(1);
    values->transportIndex = 1;
    // The skin selected (1) and the skin browsed (2, locked) are made to differ, so that the test
    // can tell which of them rides.
    ItemManager& display = EnterLobby();
    Press("NextButton");  // skin 1, unlocked: selected
    Press("NextButton");  // skin 2, locked
    ASSERT_EQ(ShownFigure(display), -1);

    Press("VehiclesButton");
    EXPECT_FALSE(display.transportIsHidden);
    EXPECT_EQ(ShownVehicle(display), 1);
    EXPECT_EQ(ShownFigure(display), 1) << "the rider is the selected skin, not the locked one browsed";
    Animator& rider = FigureAnimator(display, 1);
    EXPECT_TRUE(rider.GetBool("IsBoostActive"));
    // Gives the animator time to blend into the riding state before its name is read.
    host.Run(0.3f);
    EXPECT_EQ(rider.GetCurrentStateName(), "RideRollers");

    // In the order of the vehicle list, so the vehicle's index also finds its state.
    const char* states[] = {"RideOneWheelBike", "RideRollers", "RideScooter", "RideSkate"};
    // Starting at vehicle 1, the third press goes past the end and back to 0.
    for (int expected : {2, 3, 0}) {
        Press("NextButton");
        EXPECT_EQ(display.currentTransportIndex, expected);
        EXPECT_EQ(ShownVehicle(display), expected);
        EXPECT_EQ(values->transportIndex, expected) << "browsing a vehicle selects it";
        EXPECT_EQ(display.currentSkinIndex, 2) << "skins are not browsed in vehicle mode";
        host.Run(0.3f);
        EXPECT_EQ(rider.GetCurrentStateName(), states[expected]);
    }
    // Backwards from 0 wraps to the last vehicle.
    Press("PreviousButton");
    EXPECT_EQ(ShownVehicle(display), 3);

    Press("SkinsButton");
    EXPECT_TRUE(display.transportIsHidden);
    EXPECT_EQ(ShownVehicle(display), -1);
    EXPECT_FALSE(rider.GetBool("IsBoostActive"));
    // Leaving vehicle mode returns to browsed skin 2, which is locked, so no figure is shown. The
    // selection is untouched by this: skin 1 and vehicle 3 stay in the game values.
    EXPECT_EQ(ShownFigure(display), -1) << "back on the locked skin browsed";
    EXPECT_EQ(values->transportIndex, 3);
    EXPECT_EQ(values->skinIndex, 1);
}

}  // namespace
