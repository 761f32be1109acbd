/*
 * Sets up the worlds that booster, model and display tests run in. A trimmed copy of the game's
 * content is made once per test process in a temporary folder, and the fixture's SetUp registers
 * the component types, loads that copy and installs it into a fresh host. The builders then create
 * a player, a bot or a lobby figure, wiring the references between BeginBuild and EndBuild. SetUp
 * has to come first, because MakePlayer finds its vehicles through the installed resources.
 */
#pragma once

// Small worlds for the booster, model and display tests: the game's own content (skins, lobby
// figures, vehicles), a floor, the game values, a round controller and characters built in code.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/data/ComponentTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/GameComponents.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CharacterModel.h"
#include "game/characters/ItemManager.h"
#include "game/characters/Player.h"
#include "game/characters/PowerBooster.h"
#include "game/characters/RandomSkins.h"
#include "game/characters/boosterIconChanger.h"
#include "game/flow/GameValuesManager.h"
#include "game/round/GameManager.h"

namespace model_test {

inline void RegisterCharacterTypes() { RegisterGameComponents(); }

// The game's content files these tests use, laid out as a content folder of their own, so that
// content of other parts still being written cannot stop them.
inline std::filesystem::path CharacterContent() {
    namespace fs = std::filesystem;
    // Owns the folder on disk and deletes it at process exit, when the static below is destroyed.
    // The error_code overload of remove_all reports failure without throwing, which matters
    // because an exception leaving a destructor would end the process.
    struct Folder {
        fs::path path;
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    // A function-local static, so the copying happens on the first call and later tests in the
    // same process share the result. If a copy throws, the static stays unbuilt and the next call
    // starts over.
    static const Folder root{[] {
        const fs::path source = TUMBLERUN_SOURCE_DIR "/content";
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        const fs::path made = fs::temp_directory_path() / ("tumblerun-characters-" + std::to_string(::getpid()));
        // A folder left behind under a reused process id has to go first: copy_file without
        // options fails when its target exists.
        fs::remove_all(made);
        // The parent folders are created up front because neither copy_file nor fs::copy creates
        // missing parents of its target.
        fs::create_directories(made / "templates");
        fs::create_directories(made / "resources");
        fs::create_directories(made / "scenes");
        fs::copy_file(source / "scenes" / "Lobby.json", made / "scenes" / "Lobby.json");
        fs::copy(source / "controllers", made / "controllers", fs::copy_options::recursive);
        for (const char* file : {"sprites.json", "materials.json", "sounds.json"})
            fs::copy_file(source / file, made / file);
        for (const char* folder : {"Skins", "CharacterModelsForItemManager", "LockedSkinImages", "Transport"})
            fs::copy(source / "resources" / folder, made / "resources" / folder, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(source / "templates")) {
            const std::string name = entry.path().stem().string();
            // Keeps templates whose name starts with one of the prefixes, so SkinBlue.json is
            // copied through "Skin". The prefixes begin with different letters, so a name matches
            // at most one; a second match would copy the same file again and throw.
            for (const char* prefix : {"Skin", "Figure", "Locked", "Vehicle", "PowerBooster"})
                if (name.rfind(prefix, 0) == 0)
                    fs::copy_file(entry.path(), made / "templates" / entry.path().filename());
        }
        return made;
    }()};
    return root.path;
}

// The skins in skin-index order, as the content lists them.
inline const std::vector<std::string>& SkinNames() {
    // Written out by hand, so a skin added or moved in the content has to be changed here as well.
    // The position is the index: 0 is SkinBlue, 5 is SkinPatchwork.
    static const std::vector<std::string> names = {"SkinBlue",   "SkinRed",    "SkinGreen",
                                                   "SkinYellow", "SkinPurple", "SkinPatchwork"};
    return names;
}

// Plain pointers into one built character. The host owns the objects, so a rig must not be used
// after its character or the host is gone.
struct PlayerRig {
    Player* player = nullptr;
    Rigidbody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    CharacterModel* model = nullptr;
    BoosterBarController* bar = nullptr;
    std::vector<GameObject*> vehicles;
};

class ModelWorld : public testing::Test {
protected:
    void SetUp() override {
        RegisterCharacterTypes();
        auto loaded = ContentLoader::Load({CharacterContent()});
        // A fatal failure here makes gtest skip the test body, so no test runs against a host
        // without content.
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
        loaded.Value()->InstallInto(host);
        values = &host.CreateGameObject("GameValues").AddComponent<GameValuesManager>();
        // Not offline, so that a round controller leaves the round to the test; with no connection
        // every character is still this client's.
        values->isOffline = false;
    }

    // Creates the round controller on the first call and reuses it afterwards, so a test can call
    // this again just to move the round to another state.
    GameManager& Round(const std::string& state) {
        if (!round) round = &host.CreateGameObject("GameManager").AddComponent<GameManager>();
        round->gameState = state;
        return *round;
    }

    void Floor() {
        GameObject& floor = host.CreateGameObject("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height at which
        // characters are placed by default.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({200, 1, 200});
    }

    // A human player's character as the character template lays it out: capsule on the root,
    // the model, the four vehicles (hidden), a ground probe and a booster bar.
    PlayerRig MakePlayer(Vec3 position = {0, 0, 0}) {
        PlayerRig rig;
        host.BeginBuild();
        GameObject& root = host.CreateGameObject("PlayerCharacter");
        root.tag = "Player";
        root.SetLayer(CharacterModel::CharacterLayer);
        // A yaw of 180 faces the character towards negative z.
        root.transform().SetPositionAndRotation(position, Quaternion::Euler(0, 180, 0));
        rig.body = &root.AddComponent<Rigidbody>();
        rig.body->constraints = RigidbodyConstraints::FreezeRotation;
        rig.capsule = &root.AddComponent<CapsuleCollider>();
        // Height 1 around a centre at 0.5 spans y 0 to 1, so the capsule's lowest point is the
        // root's own position and a character placed at y = 0 stands on the floor.
        rig.capsule->SetCenter({0, 0.5f, 0});
        rig.capsule->SetRadius(0.3f);
        rig.capsule->SetHeight(1);

        GameObject& model = host.CreateGameObject("Model");
        model.transform().SetParent(&root.transform(), false);
        rig.model = &model.AddComponent<CharacterModel>();

        GameObject& probe = host.CreateGameObject("GroundCheck");
        probe.transform().SetParent(&root.transform(), false);

        // One vehicle for each template under Transport, in the order LoadAll returns them. The
        // same order goes into Player::transport below, so an index means the same vehicle in both
        // lists.
        for (const Template& t : Resources::LoadAll("Transport")) {
            GameObject* vehicle = host.Instantiate(t, position, root.transform().rotation(), &root.transform());
            vehicle->SetActive(false);
            rig.vehicles.push_back(vehicle);
        }

        GameObject& barObject = host.CreateGameObject("BoosterBar");
        barObject.transform().SetParent(&root.transform(), false);
        auto& slider = barObject.AddComponent<Slider>();
        GameObject& fillObject = host.CreateGameObject("Fill");
        fillObject.transform().SetParent(&barObject.transform(), false);
        auto& fill = fillObject.AddComponent<Image>();
        fill.type = Image::Type::Filled;
        rig.bar = &barObject.AddComponent<BoosterBarController>();
        rig.bar->slider = &slider;
        rig.bar->fillBack = &fill;

        // Added after the body, capsule, model, probe and bar exist, with its references filled in
        // before EndBuild closes the build.
        rig.player = &root.AddComponent<Player>();
        rig.player->GroundCheck = &probe.transform();
        for (GameObject* vehicle : rig.vehicles) rig.player->transport.emplace_back(vehicle);
        rig.player->boosterBarController = rig.bar;
        host.EndBuild();
        return rig;
    }

    // A bot: the same body with a BotMovement and a model.
    CharacterModel& MakeBot(Vec3 position = {3, 0, 0}) {
        host.BeginBuild();
        GameObject& root = host.CreateGameObject("Bot");
        root.tag = "Player";
        root.SetLayer(CharacterModel::CharacterLayer);
        root.transform().SetPosition(position);
        root.AddComponent<Rigidbody>().constraints = RigidbodyConstraints::FreezeRotation;
        // Only the centre is set; radius and height stay at the collider's defaults, unlike the
        // player's capsule.
        root.AddComponent<CapsuleCollider>().SetCenter({0, 0.5f, 0});
        GameObject& model = host.CreateGameObject("Model");
        model.transform().SetParent(&root.transform(), false);
        auto& made = model.AddComponent<CharacterModel>();
        root.AddComponent<BotMovement>();
        host.EndBuild();
        // Hands back the model rather than the bot; the BotMovement sits on the parent object.
        return made;
    }

    // A lobby figure: a model on its own, no character around it.
    CharacterModel& MakeFigure(bool provided, int index = 0) {
        host.BeginBuild();
        GameObject& figure = host.CreateGameObject("Figure");
        auto& made = figure.AddComponent<CharacterModel>();
        // Both skin fields are written before EndBuild, as part of the same build as the component
        // itself.
        made.spawnProvidedSkin = provided;
        made.skinIndex = index;
        host.EndBuild();
        return made;
    }

    static std::vector<Rigidbody*> PartBodies(const CharacterModel& model) {
        std::vector<Rigidbody*> bodies;
        // Empty entries are skipped, so an index in the result need not match the index in
        // model.colliders.
        for (const auto& part : model.colliders)
            if (part) bodies.push_back(part->GetComponent<Rigidbody>());
        return bodies;
    }

    // Members are destroyed in reverse order, so the scope, which refers to the host, has to be
    // declared after it. The fixed seed makes random choices repeat from run to run.
    Host host{Host::Settings{.seed = 7}};
    Host::Scope scope{host};
    GameValuesManager* values = nullptr;
    // Stays null until a test calls Round for the first time.
    GameManager* round = nullptr;
};

}  // namespace model_test
