/*
 * Covers the three parts of the local shop: the catalogue read from JSON, the service that sells
 * its products and the ledger that records purchases. In the service a purchase goes from
 * InitiatePurchase into the ledger, waits there as pending and is offered to a processor on a
 * later tick; it stops being pending when a processor returns true. Refusals arrive through the
 * purchaseFailed event. The fixture supplies a two-product catalogue and a clock moved by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/LocalPurchaseService.h"

namespace {

TEST(StoreCatalogue, ReadsProductsAndNamesWhatIsWrong) {
    auto good = StoreCatalogue::Parse(
        R"({"initSeconds": "never", "products": [
              {"id": "coins_500", "type": "Consumable", "price": "$0.99", "currency": "USD", "title": "500 coins"},
              {"id": "vip", "type": "Subscription", "price": "4,99 €", "currency": "EUR"}]})",
        "store.json");
    ASSERT_TRUE(good) << good.ErrorMessage();
    // "never" is accepted in place of a number and comes back as an initSeconds() that tests
    // false.
    EXPECT_FALSE(good.Value().initSeconds());
    ASSERT_EQ(good.Value().products().size(), 2u);
    EXPECT_EQ(good.Value().Find("vip")->type, ProductType::Subscription);
    // The price is text to show and is kept as written, with its comma and currency sign.
    EXPECT_EQ(good.Value().Find("vip")->metadata.localizedPriceString, "4,99 €");
    EXPECT_EQ(good.Value().Find("coins_500")->metadata.isoCurrencyCode, "USD");

    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has a single fault, and the expected words name the key or value at fault. The
    // duplicate id is two entries that would each be valid alone.
    const Case cases[] = {
        {"[", "not valid JSON"},
        {R"({"products": [], "prices": 1})", "unknown key \"prices\""},
        {R"({"initSeconds": -1, "products": []})", "\"initSeconds\" must be seconds"},
        {R"({"products": [{"id": "a b", "type": "Consumable", "price": "1", "currency": "USD"}]})", "id \"a b\""},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": "1", "currency": "USD"},
                          {"id": "a", "type": "Consumable", "price": "1", "currency": "USD"}]})",
         "listed twice"},
        {R"({"products": [{"id": "a", "type": "Gift", "price": "1", "currency": "USD"}]})", "type \"Gift\""},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": "", "currency": "USD"}]})", "\"price\" must be"},
        {R"({"products": [{"id": "a", "type": "Consumable", "price": "1", "currency": "usd"}]})", "currency \"usd\""},
    };
    for (const Case& c : cases) {
        auto parsed = StoreCatalogue::Parse(c.text, "store.json");
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_NE(parsed.ErrorMessage().find(c.error), std::string::npos) << parsed.ErrorMessage();
        // The file name given to Parse must open the message.
        EXPECT_EQ(parsed.ErrorMessage().rfind("store.json", 0), 0u) << parsed.ErrorMessage();
    }
}

class LocalStore : public testing::Test {
protected:
    void SetUp() override {
        auto catalogue = StoreCatalogue::Parse(
            R"({"initSeconds": 1, "products": [
                  {"id": "coins", "type": "Consumable", "price": "$1", "currency": "USD"},
                  {"id": "noads", "type": "NonConsumable", "price": "$2", "currency": "USD"}]})",
            "store.json");
        store = std::make_unique<LocalPurchaseService>(log, catalogue.Value(), nullptr);
        store->purchaseFailed.Add(
            [this](const std::string& id, const std::string& why) { failures.push_back(id + ":" + why); });
    }
    // Moves the clock in steps of 0.1 s, as frames would, and keeps the time in now from one call
    // to the next.
    void Tick(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) store->Tick(now += 0.1);
    }
    // Declared before the store, which uses it, so that it is also destroyed after it.
    Log log;
    std::unique_ptr<LocalPurchaseService> store;
    std::vector<std::string> failures;
    double now = 0;
};

TEST_F(LocalStore, PurchasesWaitForInitialisationAndSomeoneToGrantThem) {
    // A tick at time 0 starts the wait of one second; until that is over a purchase is refused at
    // once.
    store->Tick(now);
    store->InitiatePurchase("coins");
    EXPECT_EQ(failures, std::vector<std::string>{"coins:PurchasingUnavailable"});
    // Eleven steps bring the clock to about 1.1, safely past the second even with rounding.
    Tick(1.05);
    ASSERT_TRUE(store->IsInitialized());

    store->InitiatePurchase("coins");
    // An id that the catalogue lacks fails straight away and is not recorded, so only the coins
    // are pending below.
    store->InitiatePurchase("missing");
    EXPECT_EQ(failures.back(), "missing:ProductUnavailable");
    Tick(0.5);
    EXPECT_EQ(store->ledger().Pending().size(), 1u) << "no processor yet: it waits, recorded";

    // A processor that declines leaves it pending; one that takes it gets it once.
    std::vector<std::string> seen;
    // The purchase was made before this processor existed and is offered to it on the next tick.
    // The returned number is what RemoveProcessor needs.
    const uint64_t declines = store->AddProcessor([&](const Product& p) {
        seen.push_back("declined " + p.transactionID);
        return false;
    });
    Tick(0.2);
    store->RemoveProcessor(declines);
    EXPECT_EQ(seen, std::vector<std::string>{"declined local-1"});
    // Returning false does not acknowledge the purchase, so it is still in the ledger.
    EXPECT_EQ(store->ledger().Pending().size(), 1u);

    store->AddProcessor([&](const Product& p) {
        seen.push_back("granted " + p.id);
        return true;
    });
    // The new processor gets this purchase but not the declined coins, so "granted noads" is the
    // last entry and one purchase remains pending.
    store->InitiatePurchase("noads");
    Tick(0.2);
    EXPECT_EQ(seen.back(), "granted noads");
    EXPECT_EQ(store->ledger().Pending().size(), 1u) << "the declined one waits for the next start";
    // A non-consumable product can be bought once. The second attempt fails at once, without a
    // tick.
    store->InitiatePurchase("noads");
    EXPECT_EQ(failures.back(), "noads:DuplicateTransaction");
}

TEST(PurchaseLedger, AFileThatIsNoLedgerIsRefusedAndLeftAsItIs) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tumblerun-ledger-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "purchases.sqlite";
    std::ofstream(file) << "these are not purchases";
    // Unlike the damaged cloud store, which is moved aside, a bad ledger gives an error and stays
    // in place. The text is read back to show that no byte of it changed.
    auto opened = PurchaseLedger::Open(file);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.ErrorMessage().find("left as it is"), std::string::npos) << opened.ErrorMessage();
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "these are not purchases");

    // With the bad file gone, opening the same path creates an empty ledger.
    std::filesystem::remove(file);
    auto fresh = PurchaseLedger::Open(file);
    ASSERT_TRUE(fresh) << fresh.ErrorMessage();
    // Record returns the number by which this purchase is later acknowledged.
    auto seq = fresh.Value()->Record("coins");
    ASSERT_TRUE(seq);
    EXPECT_TRUE(fresh.Value()->Acknowledge(seq.Value()));
    EXPECT_FALSE(fresh.Value()->Acknowledge(seq.Value())) << "a purchase is acknowledged once";
    // Acknowledging settles a purchase without deleting it, so it is still counted.
    EXPECT_EQ(fresh.Value()->Count("coins"), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
