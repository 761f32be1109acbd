/*
 * Reads the clock once for each reported event and hands that time, the name and the parameters,
 * already turned into JSON text, to one event file. Tick and Flush go straight to the file and
 * return its result.
 */
#pragma once

#include <functional>
#include <string_view>

#include "engine/services/AnalyticsEventFile.h"
#include "engine/services/AppAnalytics.h"

// Works with no network: events go to analytics/mobile.jsonl, stamped with the host's real time.
class LocalAppAnalytics : public AppAnalytics {
public:
    explicit LocalAppAnalytics(std::function<double()> clock) : _clock(std::move(clock)) {}

    void ReportEvent(std::string_view eventName) override { _file.Write(_clock(), eventName, {}); }
    void ReportEvent(std::string_view eventName, const AnalyticsParameters& parameters) override {
        _file.Write(_clock(), eventName, ToJson(parameters));
    }
    Result<void> Tick(double realSeconds) override { return _file.Tick(realSeconds); }
    Result<void> Flush() override { return _file.Flush(); }
    AnalyticsEventFile& file() { return _file; }

private:
    // Called for each event, so it must hold a callable: an empty std::function throws when
    // called.
    std::function<double()> _clock;
    AnalyticsEventFile _file{"mobile"};
};
