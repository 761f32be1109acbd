#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/services/Services.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/analytics/AppMetricaManager.h"
#include "game/analytics/AppsFlyerManager.h"
#include "game/analytics/FireBaseManager.h"
#include "game/flow/GameSceneManager.h"

// A host whose services write to a temporary data folder, with empty scenes under the game's
// scene names, a scene catalogue and the fan-out over the three back-ends, built in code.
class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 (std::string("tumblerun-analytics-") + info->test_suite_name() + "-" + info->name() + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Start();
    }
    void TearDown() override {
        Stop();
        std::filesystem::remove_all(folder);
    }

    // A new process on the same data folder.
    void Start(LocalCloudPlatform::Failure failure = LocalCloudPlatform::Failure::None) {
        Stop();
        host = std::make_unique<Host>();
        scope = std::make_unique<Host::Scope>(*host);
        ASSERT_TRUE(Services::Current().UseDataFolder(folder, failure));
        for (const char* name :
             {"LoadingScreen", "Lobby", "Level_training", "zarnu_MAP", "Level_5_hex", "Level_4_candy_new"})
            host->scenes().Register(name, [](Host&) { return Result<void>(); });
        ASSERT_TRUE(host->LoadSceneNow("LoadingScreen"));
        GameObject& managers = host->CreateGameObject("Managers");
        managers.AddComponent<GameSceneManager>();
        GameObject& analytics = host->CreateGameObject("Analytics");
        fanOut = &analytics.AddComponent<AnalyticsEventsManager>();
        appMetrica = &analytics.AddComponent<AppMetricaManager>();
        appsFlyer = &analytics.AddComponent<AppsFlyerManager>();
        fireBase = &analytics.AddComponent<FireBaseManager>();
        fanOut->analyticsManagers = {appMetrica, appsFlyer, fireBase};
    }
    void Stop() {
        scope.reset();
        host.reset();  // flushes the analytics files
    }

    // Runs frames until the cloud back-end has finished its start.
    void UntilSignedIn(int frames = 30) {
        for (int i = 0; i < frames && !host->log().Contains("AppOpen event"); ++i) host->Frame(1.0f / 60);
    }
    void Enter(const char* scene) { ASSERT_TRUE(host->LoadSceneNow(scene)); }

    // The lines of one service's file, after writing what is buffered.
    std::vector<nlohmann::json> Lines(const std::string& service) {
        if (host) Services::Current().FlushAnalytics();
        std::vector<nlohmann::json> lines;
        std::ifstream in(folder / "analytics" / (service + ".jsonl"));
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    std::vector<std::string> Events(const std::string& service) {
        std::vector<std::string> names;
        for (const auto& line : Lines(service)) names.push_back(line.at("event"));
        return names;
    }
    // The raw text of a file's last line (for the order of its keys).
    std::string LastRawLine(const std::string& service) {
        Services::Current().FlushAnalytics();
        std::ifstream in(folder / "analytics" / (service + ".jsonl"));
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }

    std::filesystem::path folder;
    std::unique_ptr<Host> host;
    std::unique_ptr<Host::Scope> scope;
    AnalyticsEventsManager* fanOut = nullptr;
    AppMetricaManager* appMetrica = nullptr;
    AppsFlyerManager* appsFlyer = nullptr;
    FireBaseManager* fireBase = nullptr;
};
