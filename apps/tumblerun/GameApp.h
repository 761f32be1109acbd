#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "AppOptions.h"
#include "AppView.h"
#include "CharacterTrace.h"
#include "RunReport.h"
#include "TrafficMeter.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/core/Vec3.h"
#include "engine/storage/DataFolderLock.h"

class CharacterMovement;
struct RoundEnded;
struct RoundStarted;
class Content;
class LoadingManager;
class NoInternetIcon;
class Host;
class Autopilot;

// One run of the game: sets up the data folder, the content and the host, then drives frames
// until the app quits or the command line's goal is met. Returns the process's exit code.
class GameApp {
public:
    // Without a view factory the app runs headless only.
    explicit GameApp(AppOptions options, AppViewFactory viewFactory = nullptr);
    ~GameApp();
    // Runs the game to its end and returns the exit code (the desktop's blocking form).
    int Run();
    // Runs the game and hands `finished` the exit code at its end. On the desktop that is before
    // this returns; in the browser this returns at once and the page's frames run the game.
    void Run(std::function<void(int)> finished);

    // Documented in --help and the README: scripts tell the cases apart by them.
    enum ExitCode { Success = 0, Failure = 1, BadContent = 2, BadFlags = 2, TimeLimit = 3, DataFolderInUse = 4 };

private:
    // The exit code when the start fails; then one frame at a time, the exit code once it ends.
    std::optional<int> Start();
    std::optional<int> Step();
    int Finish();
    // The start-up's steps, in the order Prepare takes them.
    Result<void> Prepare();
    Result<std::string> OpenDataFolder();
    Result<std::shared_ptr<const Content>> LoadContent();
    Result<void> StartHost(const std::string& dataDir);
    Result<void> OpenRunFiles(const std::string& dataDir);
    Result<void> StartStore(const Content& content, const std::string& dataDir);
    Result<void> PrepareSound();
    Result<void> PrepareNetwork(const Content& content);
    void PrepareRun(const std::filesystem::path& builtIn);
    Result<void> OpenView();
    void Subscribe();
    void OnRoundStarted(const RoundStarted& e);
    void OnRoundEnded(const RoundEnded& e);
    void OnSceneLoaded(const std::string& scene);
    void AfterFrame();
    void SubscribeNetwork();
    // A lost connection taken back, or not: the report's connection_lost, rejoined, rejoin_failed.
    void SubscribeRejoin();
    // The largest frame-to-frame step of a character another client drives, for the round's report.
    void WatchRemoteCharacters();
    // Online: the no-connection indicator as the player sees it, on the progress output and in
    // the report each time it comes or goes.
    void WatchConnectionIndicator();
    // Online headless frames keep to the wall clock: the other clients and the server live by it.
    // Returns the frame's seconds.
    float PaceFrame();
    // The first write that failed (report, log or progress output), or empty.
    std::string WriteError() const;
    void Progress(const std::string& line) const;

    AppOptions _options;
    std::optional<DataFolderLock> _folderLock;  // held until the host and its store are gone
    std::unique_ptr<Host> _host;
    std::unique_ptr<Autopilot> _autopilot;
    AppViewFactory _viewFactory;
    std::unique_ptr<AppView> _view;
    RunReport _report;
    CharacterTrace _trace;
    std::string _scene;  // the scene last loaded, for the trace

    std::shared_ptr<TrafficCounts> _traffic = std::make_shared<TrafficCounts>();
    TrafficCounts _trafficAtRoundStart;
    double _roundStartedAt = 0;
    std::unordered_map<const CharacterMovement*, Vec3> _remoteLast;
    float _largestRemoteStep = 0;
    int _remoteTeleports = 0;  // steps too long to be running: respawns and finish placements
    std::chrono::steady_clock::time_point _lastFrameAt{};

    bool _goalReached = false;
    int _roundsEnded = 0;
    bool _lastRoundQualified = false;
    bool _trainingRound = false;
    int _runsEnded = 0;
    int _barQuarter = -1;                 // last quarter of a loading bar shown on the progress output
    Ref<LoadingManager> _boot;            // the boot controller while it lives
    Ref<NoInternetIcon> _connectionIcon;  // made by the boot scene, kept across scene loads
    std::optional<bool> _indicatorShown;  // as last reported
};
