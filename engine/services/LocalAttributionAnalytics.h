/*
 * Stamps each sent event with the clock's current reading and passes it to one event file, which
 * Tick and Flush also forward to.
 */
#pragma once

#include <functional>
#include <string_view>

#include "engine/services/AnalyticsEventFile.h"
#include "engine/services/AttributionAnalytics.h"

// Works with no network: events go to analytics/attribution.jsonl, stamped with the host's real time.
class LocalAttributionAnalytics : public AttributionAnalytics {
public:
    explicit LocalAttributionAnalytics(std::function<double()> clock) : _clock(std::move(clock)) {}

    void SendEvent(std::string_view eventName) override { _file.Write(_clock(), eventName, {}); }
    void SendEvent(std::string_view eventName, const TextParameters& parameters) override {
        // These parameters are texts only, so a level given as "5" is written as the JSON string
        // "5", not as a number.
        _file.Write(_clock(), eventName, ToJson(parameters));
    }
    Result<void> Tick(double realSeconds) override { return _file.Tick(realSeconds); }
    Result<void> Flush() override { return _file.Flush(); }
    AnalyticsEventFile& file() { return _file; }

private:
    // Must not be empty, since both SendEvent overloads call it without a check.
    std::function<double()> _clock;
    AnalyticsEventFile _file{"attribution"};
};
