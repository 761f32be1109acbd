/*
 * Turns each game event into a named report whose parameters are text. Plain events call Send
 * directly, events with an id go through SendWithId, and a completed purchase builds its own
 * larger parameter map before it reaches Send.
 */
#include "game/analytics/AppsFlyerManager.h"

#include "engine/services/Services.h"

TextParameters AppsFlyerManager::CreateSingleParameterDictionary(const std::string& key, const std::string& obj) {
    TextParameters parameters;
    parameters.Set(key, obj);
    return parameters;
}

// A null `parameters` selects the service call that takes only a name, so an event without data
// does not carry an empty map. The map is borrowed from the caller for the length of the call.
void AppsFlyerManager::Send(std::string_view eventName, const TextParameters* parameters) {
    AttributionAnalytics& service = Services::Current().attribution();
    if (parameters) service.SendEvent(eventName, *parameters);
    else service.SendEvent(eventName);
}

// The id becomes decimal text: LogBuySkin(12) sends "skin_buy" with skin_id = "12".
void AppsFlyerManager::SendWithId(std::string_view eventName, const char* key, int id) {
    const TextParameters parameters = CreateSingleParameterDictionary(key, std::to_string(id));
    Send(eventName, &parameters);
}

void AppsFlyerManager::LogBuySkin(int id) { SendWithId("skin_buy", "skin_id", id); }

// Several values describe the purchase, so the single-parameter helper does not fit. The product
// type is sent by name, not as its enum number.
void AppsFlyerManager::LogBuyPurshase(const Product& product) {
    TextParameters parameters;
    parameters.Set("af_content_id", product.id);
    parameters.Set("af_currency", product.metadata.isoCurrencyCode);
    parameters.Set("af_content_type", ProductTypeName(product.type));
    parameters.Set("af_revenue", product.metadata.localizedPriceString);
    // No quantity is read from the product; each report stands for one unit.
    parameters.Set("af_quantity", "1");
    // Logged before sending, so the log shows the whole parameter map as JSON.
    Debug::Log(ToJson(parameters));
    Send("purchase_buy", &parameters);
}

void AppsFlyerManager::LogClickAddCoins() { Send("click_addcoins"); }
void AppsFlyerManager::LogEventLogin() { Send("login"); }
void AppsFlyerManager::LogEventPurchase() { Send("purchase"); }
void AppsFlyerManager::LogLevelEndEvent(int id) { SendWithId("level_end", "level_id", id); }
void AppsFlyerManager::LogLevelLoadEvent(int id) { SendWithId("level_load", "level_id", id); }
void AppsFlyerManager::LogLevelStartEvent(int id) { SendWithId("level_start", "level_id", id); }
void AppsFlyerManager::LogLevelUpEvent() { Send("level_up"); }
void AppsFlyerManager::LogRateUsClick() { Send("click_rateus"); }
void AppsFlyerManager::LogTutorialEnd() { Send("tutorial_end"); }
void AppsFlyerManager::LogTutorialStart() { Send("tutorial_start"); }
