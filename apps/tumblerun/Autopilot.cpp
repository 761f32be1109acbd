#include "Autopilot.h"

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "game/characters/ItemManager.h"
#include "game/characters/Player.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/PurchaseProductCard.h"
#include "game/economy/SkinBuyPanel.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SceneNames.h"
#include "game/level/Finish.h"
#include "game/round/GameManager.h"

namespace {
// What the autopilot's feelers see: the course, not characters, triggers or dead lines.
constexpr int kCourseMask = ~((1 << 2) | (1 << 10) | (1 << 12));
// A mode button that loaded no scene in this long is pressed again (an online button waits for
// the service; a refused request is logged and changes nothing).
constexpr double kModeRetrySeconds = 5;
}  // namespace

Autopilot::Autopilot(Host& host, std::string mode, double lookSeconds, std::string buyPack)
    : _host(host), _buyPack(std::move(buyPack)), _lookSeconds(lookSeconds) {
    _packBought = _buyPack.empty();
    _purchaseListener = host.System<GameEvents>().purchaseGranted.Add([this](const PurchaseGranted& e) {
        if (e.product == _buyPack) _packBought = true;
    });
    _input = &host.System<InputSystem>().UseScriptedSource();
    _modeButton = mode == "online"       ? "PlaySoloButton"
                  : mode == "tournament" ? "PlayTournamentButton"
                                         : "PlayOfflineButton";
    _sceneListener = host.scenes().sceneLoaded.Add([this](const std::string&) { OnSceneLoaded(); });
}

Autopilot::~Autopilot() {
    _host.scenes().sceneLoaded.Remove(_sceneListener);
    _host.System<GameEvents>().purchaseGranted.Remove(_purchaseListener);
}

void Autopilot::OnSceneLoaded() {
    if (_lookSeconds > 0) _nextClickAt = _host.clock().realtimeSinceStartup + _lookSeconds;
    _modeChosen = false;
    _me = nullptr;
    _round = nullptr;
    _finish = nullptr;
}

bool Autopilot::Click(const char* buttonName) {
    GameObject* object = GameObject::Find(buttonName);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button || !button->IsInteractable()) return false;
    button->Click();
    _nextClickAt = _host.clock().realtimeSinceStartup + 0.5;
    return true;
}

void Autopilot::BeforeFrame() {
    Host::Scope scope(_host);
    if (_host.paused()) return;  // an advert is on screen
    Steer();

    // A person takes in the screen a few times a second, not every frame.
    const double now = _host.clock().realtimeSinceStartup;
    if (now < _nextClickAt || now < _nextLookAt) return;
    _nextLookAt = now + 0.2;

    // Popups first: they sit over whatever else is on the screen.
    if (Click("EndTutorialButton")) return;
    if (Click("RateUsCloseButton")) return;  // closed without rating
    if (Click("ClaimButton")) return;        // the tutorial reward
    if (Click("DoublingButton")) return;     // a doubled reward, when a video is offered
    if (Click("ContinueButton")) return;     // leaves the placement screen for the lobby
    if (_host.scenes().activeSceneName() == SceneNames::Lobby && Shop()) return;

    if (_modeChosen && now - _modeChosenAt >= kModeRetrySeconds) _modeChosen = false;
    if (_host.scenes().activeSceneName() == SceneNames::Lobby && !_modeChosen && Click(_modeButton.c_str())) {
        _modeChosen = true;
        _modeChosenAt = now;
    }
}

bool Autopilot::Shop() {
    if (BuyPack()) return true;
    GameObject* shop = _host.FindByName("ShopScreen");
    if (shop && Click("CloseShopButton")) return true;  // opened by a skin the balance did not cover
    return BuyAffordableSkin();
}

bool Autopilot::BuyPack() {
    if (_packBought) return false;
    const double now = _host.clock().realtimeSinceStartup;
    if (_packAsked && now - _packAskedAt < kModeRetrySeconds) return true;  // waiting for the store
    if (!_host.FindByName("ShopScreen")) return Click("ShopButton");
    for (auto* card : _host.FindObjectsOfType<Purchases::PurchaseProductCard>()) {
        if (card->productId != _buyPack || !card->buyButton) continue;
        if (!card->buyButton->IsInteractable()) return true;  // the store is not ready yet
        card->buyButton->Click();
        _nextClickAt = now + 0.5;
        _packAsked = true;
        _packAskedAt = now;
        return true;
    }
    Debug::LogWarning("Autopilot: the shop has no card for \"" + _buyPack + "\"; not buying it");
    _packBought = true;
    return false;
}

bool Autopilot::BuyAffordableSkin() {
    auto* display = _host.FindObjectOfType<ItemManager>();
    auto* panel = _host.FindObjectOfType<SkinBuyPanel>();
    GameValuesManager* values = GameValuesManager::Instance.Get();
    CurrencyBank* bank = CurrencyBank::Instance.Get();
    if (!display || !panel || !values || !bank) return false;
    int target = -1;
    for (size_t i = 0; i < values->skinsUnlocked.size() && i < panel->skinCost.size() && i < display->skins.size(); ++i)
        if (!values->skinsUnlocked[i] && panel->skinCost[i] <= bank->coins) {
            target = static_cast<int>(i);
            break;
        }
    if (target < 0) return false;
    if (!display->transportIsHidden) return Click("SkinsButton");
    if (display->currentSkinIndex != target) return Click("NextButton");
    return Click("BuySkinButton");
}

void Autopilot::Press(int key) {
    if (_host.clock().realtimeSinceStartup < _nextKeyAt) return;
    _input->Tap(static_cast<KeyCode>(key));
    _nextKeyAt = _host.clock().realtimeSinceStartup + 0.25;
}

void Autopilot::Steer() {
    if (!_round) _round = _host.FindObjectOfType<GameManager>();
    GameManager* round = _round.Get();
    if (round && !_me && round->gameState == round->GameInProgress)
        for (Player* p : _host.FindObjectsOfType<Player>())
            if (p->IsMinePlayer()) _me = p;
    Player* me = _me.Get();
    if (!me || !round || round->gameState != round->GameInProgress) {
        _input->ReleaseJoystick();
        return;
    }
    const Vec3 position = me->transform().position();
    if (!_finish) _finish = _host.FindObjectOfType<Finish>();
    Finish* finish = _finish.Get();
    Vec3 toFinish = finish ? finish->transform().position() - position : Vec3{0, 0, -1};
    toFinish.y = 0;
    const Vec3 ahead = toFinish.Normalized();
    // The stick's up runs down the course (towards lower z) and its right towards lower x.
    _input->HoldJoystick({-ahead.x, -ahead.z});

    const Vec3 up = Vec3::Up();
    if (me->grounded()) {
        bool blocked = Physics::Raycast(position + up * 0.3f, ahead, 1.5f, kCourseMask,
                                        QueryTriggerInteraction::Ignore);
        bool edge = !Physics::Raycast(position + ahead * 1.5f + up * 0.5f, Vec3::Down(), 3.0f, kCourseMask,
                                      QueryTriggerInteraction::Ignore);
        if (blocked || edge) Press(static_cast<int>(KeyCode::Space));
    } else {
        Rigidbody* body = me->body();
        bool falling = body && body->velocity().y < me->VerticalSpeedTouseGlider;
        // A jump asked for in the air opens the glider once it may open (and would close an open one).
        if (falling && !me->isGliderActive() && !me->jumpPending() &&
            me->currentDistanceToGround > me->minHeightToUseGlider)
            Press(static_cast<int>(KeyCode::Space));
    }
    if (me->allowBoost() && !me->IsBoostActive) Press(static_cast<int>(KeyCode::F));
}
