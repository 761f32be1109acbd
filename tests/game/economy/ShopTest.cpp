/*
 * Plays the lobby's skin shop and its coin packs through the game's own scenes, with a
 * LocalPurchaseService whose ledger is a file in the test's temporary folder. Tests that need the
 * lobby call ReachLobby, then click buttons found by path and run frames before they compare the
 * balance in memory, the saved "coins" key and the log. Prefs and ledger both live in _folder, so
 * Restart puts a new app on the same save and shows what lasts. The store has to be installed
 * through beforeBoot, which Start calls before the boot scene loads. The last test forks a child
 * process to leave a paid but ungranted purchase in that ledger.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services/IAPListener.h"
#include "engine/services/LocalPurchaseService.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/ItemManager.h"
#include "game/economy/CodelessPurchaseManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/PurchaseProductCard.h"
#include "game/economy/SkinBuyPanel.h"
#include "game/flow/GameValuesManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

const std::filesystem::path kCatalogue = std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content" / "store.json";

// The lobby of the shipped game, reached as a returning player.
class Shop : public FlowFixture {
protected:
    // The hook must be set before FlowFixture::SetUp, because that call already starts the app and
    // runs it. The lambda reads _folder only when it runs, by which time the base SetUp has filled
    // it in. The hook stays set, so a Restart opens the same ledger again unless a test replaces
    // it.
    void SetUp() override {
        // The store keeps its ledger in the data folder, as the app's does.
        beforeBoot = [this](Host& h) {
            auto store = LocalPurchaseService::Open(h.log(), kCatalogue, _folder / "purchases.sqlite");
            ASSERT_TRUE(store) << store.ErrorMessage();
            h.System<Services>().SetPurchases(std::move(store).Value());
        };
        FlowFixture::SetUp();
    }
    // The "game" key makes the boot go to the lobby instead of the training level. The extra
    // frames let the boot controller leave before a test acts.
    void ReachLobby() {
        PlayerPrefs::SetString("game", "played");
        ASSERT_TRUE(RunUntilScene("Lobby"));
        host->Frames(2);
    }
    // An object by its path from a root object, active or not.
    GameObject& Find(const std::string& path) {
        // "SkinShop/LockedPanel" is split into the root "SkinShop" and the path "LockedPanel"
        // below it. Without a slash, substr takes the whole string and the root itself is the
        // result.
        const size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        GameObject* root = nullptr;
        // The list can hold empty slots, hence the null check. The loop does not stop at a match,
        // so the last of several roots with one name is returned.
        for (auto& object : host->objects())
            if (object && !object->transform().parent() && object->name == rootName) root = object.get();
        EXPECT_TRUE(root) << path;
        Transform* found = slash == std::string::npos ? &root->transform()
                                                      : root->transform().Find(path.substr(slash + 1));
        EXPECT_TRUE(found) << path;
        return found->gameObject();
    }
    // Looked up on each call because Restart destroys the host and its components; a reference
    // kept across it would dangle.
    ItemManager& Display() { return *Component::FindObjectOfType<ItemManager>(); }
    SkinBuyPanel& Panel() { return *Component::FindObjectOfType<SkinBuyPanel>(); }
    bool PanelShown() { return Panel().lockedImage->gameObject().activeSelf(); }
    void Click(const char* path) { Find(path).GetComponent<Button>()->Click(); }
};

// Makes the same purchase with 500 and with 499 coins, then restarts to see that the outcome held.
// Exactly the price is enough and leaves 0; one coin less charges nothing and opens the shop
// screen.
TEST_F(Shop, BuyingASkinChargesItsPriceOnlyWhenTheBalanceSufficesAndLasts) {
    struct Case {
        const char* name;
        double coins;
        bool bought;
    };
    // Skin 1 costs 500 in the shipped lobby.
    const Case cases[] = {{"exactly the price", 500, true}, {"one coin short", 499, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the prefs keeps the skin bought in the first case out of the second. The
        // balance is stored before Restart because the new app's bank loads it from this key.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("coins", static_cast<int>(c.coins));
        Restart();
        ReachLobby();
        ASSERT_EQ(CurrencyBank::Instance->coins, c.coins);
        EXPECT_FALSE(PanelShown());
        // Skin 0 is owned from the start; one step on is skin 1, still locked, so the panel
        // appears.
        Display().Next();
        ASSERT_TRUE(PanelShown());
        EXPECT_EQ(Find("SkinShop/LockedPanel/Price/CostText").GetComponent<Text>()->text, "500");
        EXPECT_EQ(Panel().lockedImage->sprite.name, "LockedSkinRed");
        EXPECT_FALSE(Find("ShopScreen").activeSelf());

        // Limits the log checks below to this click. "Skin not bought" does not contain "Skin
        // bought", so the two checks cannot match each other's message.
        host->log().Clear();
        Click("SkinShop/LockedPanel/BuySkinButton");
        host->Frame(1.0f / 60);
        EXPECT_EQ(CurrencyBank::Instance->coins, c.bought ? 0 : c.coins);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), c.bought ? 0 : c.coins);
        EXPECT_EQ(GameValuesManager::Instance->skinsUnlocked[1], c.bought);
        EXPECT_EQ(host->log().Contains("Skin bought"), c.bought);
        EXPECT_EQ(host->log().Contains("Skin not bought"), !c.bought);
        EXPECT_EQ(PanelShown(), !c.bought);
        EXPECT_EQ(Find("ShopScreen").activeSelf(), !c.bought) << "a player who is short goes to the shop";
        // Looking at a locked skin does not move this index; it goes to 1 only with the purchase.
        EXPECT_EQ(Display().lastUnlockedSelectedSkinIndex, c.bought ? 1 : 0);

        // After a restart the skin bought is still the one worn and shown first, without the panel;
        // an unbought one still has it.
        Restart();
        ReachLobby();
        EXPECT_EQ(GameValuesManager::Instance->SkinIndex(), c.bought ? 1 : 0);
        EXPECT_EQ(Display().lastUnlockedSelectedSkinIndex, c.bought ? 1 : 0);
        EXPECT_EQ(PanelShown(), false);
        if (c.bought) Display().Previous();  // back to the first skin, then on to the second
        Display().Next();
        EXPECT_EQ(Display().currentSkinIndex, 1);
        EXPECT_EQ(PanelShown(), !c.bought);
    }
}

TEST_F(Shop, CoinPackCardsShowStorePricesAndGrantTheirCoinsAtOnce) {
    ReachLobby();
    host->Run(1);  // the store is ready after half a second
    ASSERT_TRUE(Services::Current().purchases().IsInitialized());
    Find("ShopScreen").SetActive(true);
    host->Frame(1.0f / 60);
    EXPECT_EQ(Find("ShopScreen/Panel/CoinPack500/BuyButton/PriceText").GetComponent<Text>()->text, "$0.99");
    EXPECT_EQ(Find("ShopScreen/Panel/CoinPack5000/BuyButton/PriceText").GetComponent<Text>()->text, "$6.99");
    EXPECT_TRUE(Find("ShopScreen/Panel/CoinPack500/BuyButton").GetComponent<Button>()->IsInteractable());

    struct Case {
        const char* name;
        std::vector<Purchases::CurrencyProduct> packs;
        double granted;
    };
    // From a balance of 0 the three clicks leave 500, 1000 and 1000. The same button is clicked
    // each time; only the table that turns a product id into coins changes.
    const Case cases[] = {
        {"a 500-coin pack", {{"coins_500", 500}}, 500},
        {"the first pack listed with the id decides", {{"coins_500", 500}, {"coins_500", 900}}, 500},
        {"a product that is no coin pack grants nothing", {{"coins_1500", 1500}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Purchases::CodelessPurchaseManager::Instance->currencyProducts = c.packs;
        const double before = CurrencyBank::Instance->coins;
        Click("ShopScreen/Panel/CoinPack500/BuyButton");
        host->Frame(1.0f / 60);
        EXPECT_EQ(CurrencyBank::Instance->coins, before + c.granted);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), static_cast<int>(before + c.granted)) << "stored at once";
    }
    // The purchase that granted nothing has left the pending list as well, so an id without a pack
    // still counts as handled.
    EXPECT_TRUE(dynamic_cast<LocalPurchaseService&>(Services::Current().purchases()).ledger().Pending().empty());

    // A transaction delivered again (granted, then the app died before the store heard so) is
    // granted once: the coins and the record of the transaction were saved together.
    Purchases::CodelessPurchaseManager::Instance->currencyProducts = {{"coins_500", 500}};
    Product again = *Services::Current().purchases().WithID("coins_500");
    // The clicks above already used this transaction id, so its repeat pays nothing. The new id
    // below pays 500 on its first call and nothing on its second.
    again.transactionID = "local-1";
    const double before = CurrencyBank::Instance->coins;
    Purchases::CodelessPurchaseManager::Instance->OnPurchaseComplete(again);
    EXPECT_EQ(CurrencyBank::Instance->coins, before);
    again.transactionID = "local-99";
    Purchases::CodelessPurchaseManager::Instance->OnPurchaseComplete(again);
    Purchases::CodelessPurchaseManager::Instance->OnPurchaseComplete(again);
    EXPECT_EQ(CurrencyBank::Instance->coins, before + 500);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), static_cast<int>(before + 500));
}

TEST_F(Shop, ACardWhoseProductIsMissingLogsItAndStaysUsable) {
    ReachLobby();
    GameObject& card = host->CreateGameObject("Card");
    GameObject& buttonObject = host->CreateGameObject("BuyButton");
    buttonObject.transform().SetParent(&card.transform());
    auto& button = buttonObject.AddComponent<Button>();
    // The card stays inactive until its product id and button are set, so it first becomes active
    // with both in place.
    card.SetActive(false);
    auto& product = card.AddComponent<Purchases::PurchaseProductCard>();
    product.productId = "coins_gone";
    product.buyButton = &button;
    card.SetActive(true);

    host->Frame(1.0f / 60);
    // A missing product still counts as initialized: the card stops waiting, and the failure shows
    // up when the player clicks.
    EXPECT_TRUE(product.initialized);
    EXPECT_TRUE(host->log().Contains("Product coins_gone is not found!"));
    EXPECT_TRUE(button.IsInteractable());
    button.Click();
    host->Frame(1.0f / 60);
    EXPECT_TRUE(host->log().Contains("the purchase of \"coins_gone\" failed: ProductUnavailable"));
}

TEST_F(Shop, AStoreThatNeverInitialisesLeavesEveryCardWaiting) {
    // Replaces the hook from SetUp. The Restart is needed because the app started there already
    // has a store that becomes ready.
    beforeBoot = [](Host& h) {
        auto store = std::make_unique<LocalPurchaseService>(h.log(), StoreCatalogue::LoadFile(kCatalogue).Value(),
                                                            nullptr);
        store->SetInitSeconds(std::nullopt);
        h.System<Services>().SetPurchases(std::move(store));
    };
    Restart();
    ReachLobby();
    Find("ShopScreen").SetActive(true);
    host->Run(5);
    Button& buy = *Find("ShopScreen/Panel/CoinPack500/BuyButton").GetComponent<Button>();
    EXPECT_FALSE(buy.IsInteractable());
    EXPECT_EQ(Find("ShopScreen/Panel/CoinPack500/BuyButton/PriceText").GetComponent<Text>()->text, "...");
    // Calling Buy on the card goes past its disabled button, and shows that the card itself
    // requests nothing while the store is not ready.
    Find("ShopScreen/Panel/CoinPack500").GetComponent<Purchases::PurchaseProductCard>()->Buy();
    host->Frame(1.0f / 60);
    EXPECT_EQ(CurrencyBank::Instance->coins, 0);
    EXPECT_FALSE(host->log().Contains("coins_500"));
}

TEST_F(Shop, APurchaseCutOffBeforeItsGrantIsGrantedOnceAtTheNextStart) {
    // The parent's app is closed before the fork so the child inherits no open SQLite connection,
    // which must not be used across a fork. The scope refers to the host and goes first.
    scope.reset();
    host.reset();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never reaches TearDown, which would delete the folder
    // the parent still needs.
    if (child == 0) {
        // The app: it buys a pack, the store records the payment, and the app dies before it grants.
        close(ready[0]);
        Host app;
        Host::Scope appScope(app);
        auto store = LocalPurchaseService::Open(app.log(), kCatalogue, _folder / "purchases.sqlite");
        if (!store) _exit(2);
        PurchaseService& purchases = *store.Value();
        app.System<Services>().SetPurchases(std::move(store).Value());
        // The payment is already in the ledger when the processor is called. The byte tells the
        // parent so, and blocking in pause keeps the purchase pending.
        purchases.AddProcessor([&](const Product&) {
            if (write(ready[1], "p", 1) != 1) _exit(3);
            for (;;) pause();
            return true;
        });
        for (int i = 0; i < 600 && !purchases.IsInitialized(); ++i) app.Frame(1.0f / 60);
        purchases.InitiatePurchase("coins_500");
        app.Frames(2);
        _exit(4);  // the processor never returned
    }
    // With the parent's write end closed, a child that exits early ends the pipe: poll returns at
    // once and read gives 0 instead of 1. Otherwise the wait is at most 20 seconds of real time.
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 20000), 1) << "the child never completed its purchase";
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so nothing in the child tidies up. waitpid then makes sure the
    // process and its file locks are gone before the ledger is opened here.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    {
        auto ledger = PurchaseLedger::Open(_folder / "purchases.sqlite");
        ASSERT_TRUE(ledger) << ledger.ErrorMessage();
        EXPECT_EQ(ledger.Value()->Pending().size(), 1u);
    }

    // The next start grants it once the store is ready; the start after that grants nothing more.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start after the crash" : "second start");
        Restart();
        // Two seconds cover the half second the store needs, and end before the boot bar is full,
        // so the grant does not wait for the lobby.
        host->Run(2);
        ASSERT_TRUE(CurrencyBank::Instance);
        // The first start gets its 500 from the delivery, the second from the save; 1000 would
        // mean a second grant.
        EXPECT_EQ(CurrencyBank::Instance->coins, 500);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 500);
        EXPECT_TRUE(dynamic_cast<LocalPurchaseService&>(Services::Current().purchases()).ledger().Pending().empty());
    }
}

}  // namespace
